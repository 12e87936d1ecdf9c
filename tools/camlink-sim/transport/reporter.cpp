/*
 * Sends records to the simulator one at a time under a mutex, so two threads' messages do not
 * interleave on the descriptor. It also turns new library log lines into "log" records, keeping
 * count of how many lines it has already handled.
 */
#include "transport/reporter.h"

#include "hostsim/sim_log.h"

namespace camsim {
namespace {

const int kSendTimeoutMs = 10000;

const char* LevelName(hostsim::LogLevel level) {
  static const char* const kNames[] = {"trace", "info", "warn", "error"};
  return kNames[level];
}

}  // namespace

bool Reporter::Send(const Record& record) {
  std::lock_guard<std::mutex> lock(m_sendMutex);
  return SendMessage(m_fd, record.ToMessage(), kSendTimeoutMs) == WireResult::kOk;
}

void Reporter::ForwardLog() {
  std::lock_guard<std::mutex> lock(m_logMutex);
  std::vector<hostsim::LogLine> lines = hostsim::SimLog::Lines();
  for (size_t i = m_logSent; i < lines.size(); ++i) {
    if (!m_allLevels && lines[i].level < hostsim::kWarn) continue;
    Send(Record("log").Set("at", NowNs()).Set("level", LevelName(lines[i].level))
             .Set("text", lines[i].text));
  }
  // Lines skipped by the level filter count as handled too, so the next call does not look at them
  // again.
  m_logSent = lines.size();
}

}  // namespace camsim
