/*
 * Logs a parameter writer's open and write failures in either wording, and takes a file in two
 * steps, opening then locking exclusively, reporting which step failed.
 */
#include "command/cmd_file_writer.h"

namespace camlink {

void LogOpenFailed(const char* function, WriterWording wording, const std::string& path) {
  if (wording == WriterWording::kErr) {
    LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path.c_str());
  } else {
    LK_LOG_AS(function, LK_LOG_ERROR, "%s open error", path.c_str());
  }
}

void LogWriteFailed(const char* function, WriterWording wording) {
  if (wording == WriterWording::kErr) {
    LK_LOG_AS(function, LK_LOG_ERROR, "Write Err");
  } else {
    LK_LOG_AS(function, LK_LOG_ERROR, "Write Error");
  }
}

TakeOutcome TakeFileToWrite(const std::string& path, const char* function, FileWriter& writer) {
  if (!writer.Open(path)) {
    // This message always uses the "err" wording, whatever wording the caller's other messages
    // use.
    LK_LOG_AS(function, LK_LOG_ERROR, "%s open err", path.c_str());
    return TakeOutcome::kOpenFailed;
  }
  if (writer.LockExclusive()) return TakeOutcome::kTaken;
  LK_LOG_AS(function, LK_LOG_ERROR, "%s not written: %s", path.c_str(), writer.ErrorText());
  return TakeOutcome::kLockFailed;
}

}  // namespace camlink
