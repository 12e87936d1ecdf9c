// The host application's logger, as small as a host can make it: it keeps
// each line with its level.

#include "host_log.h"

#include <hostlib/output_log.h>

namespace {

std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

void Keep(const char* level, const char* message) {
  Lines().push_back(std::string(level) + " " + message);
}

}  // namespace

const std::vector<std::string>& HostLogLines() { return Lines(); }

COutputLog* COutputLog::GetInstance() {
  static COutputLog log;
  return &log;
}

void COutputLog::Trace(const char*, long, const char* message) { Keep("trace", message); }
void COutputLog::Info(const char*, long, const char* message) { Keep("info", message); }
void COutputLog::Warn(const char*, long, const char* message) { Keep("warn", message); }
void COutputLog::Error(const char*, long, const char* message) { Keep("error", message); }
