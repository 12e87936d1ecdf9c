#ifndef CAMLINK_COMMAND_CMD_FILE_WRITER_H_
#define CAMLINK_COMMAND_CMD_FILE_WRITER_H_

#include <stdint.h>

#include <exception>
#include <string>

#include "command/cmd_names.h"
#include "command/file_writer.h"
#include "command/sealed_write.h"
#include "link/log.h"

namespace camlink {

// The two wordings of a parameter writer's failure messages.
enum class WriterWording {
  kErr,    // "%s open err", "Write Err"
  kError,  // "%s open error", "Write Error"
};

enum class WriteOutcome { kWritten, kOpenFailed, kWriteFailed };

inline int ResultOf(WriteOutcome outcome) { return outcome == WriteOutcome::kWritten ? 0 : -1; }

void LogOpenFailed(const char* function, WriterWording wording, const std::string& path);
void LogWriteFailed(const char* function, WriterWording wording);

enum class TakeOutcome { kTaken, kOpenFailed, kLockFailed };

// Opens `path` and takes its lock, for a writer that must hold its file
// before it takes any library mutex. Logged under `function`: "%s open err"
// for a file that cannot be opened, "%s not written: <cause>" for a lock not
// had within the bound. The file is left as it was either way.
TakeOutcome TakeFileToWrite(const std::string& path, const char* function, FileWriter& writer);

// Writes the command file of `type`: "[CMD] <name>", then the text that
// `buildBody()` returns, which carries its own line ends. The file is opened
// before the body is built. A failure to open, an exception, or a write that
// does not reach the file whole (a full disk) is logged under `function` in
// the given wording; the last two are never reported as written.
template <class BuildBody>
WriteOutcome WriteCmdFile(int32_t type, const char* function, WriterWording wording,
                          BuildBody buildBody) {
  try {
    std::string path = CmdFilePath(type);
    FileWriter writer;
    if (!writer.Open(path)) {
      LogOpenFailed(function, wording, path);
      return WriteOutcome::kOpenFailed;
    }
    std::string content = std::string("[CMD] ") + CmdName(type) + "\n" + buildBody();
    if (WriteSealed(writer, content, SealedFile::kCommand, function)) return WriteOutcome::kWritten;
  } catch (const std::exception&) {
  }
  LogWriteFailed(function, wording);
  return WriteOutcome::kWriteFailed;
}

}  // namespace camlink

#endif  // CAMLINK_COMMAND_CMD_FILE_WRITER_H_
