#ifndef HOSTSIM_SIM_LOG_H_
#define HOSTSIM_SIM_LOG_H_

// The in-memory host logger: every line the link library logs is recorded
// with its level and line number, so tests can assert on messages. Lines can
// also be echoed to stderr (SetEcho, or HOSTSIM_LOG_ECHO in the environment).

#include <string>
#include <vector>

#include "hostlib/host_api.h"

namespace hostsim {

enum LogLevel { kTrace = 0, kInfo = 1, kWarn = 2, kError = 3 };

struct LogLine {
  LogLevel level;
  long line;
  std::string text;
};

class HOSTLIB_API SimLog {
 public:
  static std::vector<LogLine> Lines();
  static void Clear();
  // Lines whose whole text equals `text`, at `level`.
  static int Count(LogLevel level, const std::string& text);
  // Lines that hold `part` anywhere, at any level.
  static int CountContaining(const std::string& part);
  static void SetEcho(bool echo);
  // Off: lines are neither recorded nor echoed (benchmarks measure the link
  // library, not the recorder). On by default.
  static void SetRecording(bool recording);
};

}  // namespace hostsim

#endif  // HOSTSIM_SIM_LOG_H_
