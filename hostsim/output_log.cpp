/*
 * Records every message that COutputLog receives in one process-wide store, which SimLog reads
 * back for tests. Each COutputLog entry point ignores its file argument and hands the level, line
 * and message to Record. Record drops the line when recording is off; otherwise it appends the
 * line under the store's mutex and may echo it to stderr. SimLog's queries and SetEcho take the
 * same mutex, so copies and counts only ever see whole lines, while SetRecording just flips an
 * atomic.
 */
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>

#include "hostlib/output_log.h"
#include "hostsim/sim_log.h"

namespace hostsim {
namespace {

struct LogStore {
  std::mutex mutex;
  std::vector<LogLine> lines;
  // Echo starts on when HOSTSIM_LOG_ECHO exists in the environment, whatever its value.
  bool echo = getenv("HOSTSIM_LOG_ECHO") != nullptr;
  std::atomic<bool> recording{true};
};

LogStore& Store() {
  static LogStore store;
  return store;
}

const char* LevelName(LogLevel level) {
  static const char* const kNames[] = {"TRACE", "INFO", "WARN", "ERROR"};
  // Indexed by the level's value, 0 to 3, in the order of the LogLevel enumerators.
  return kNames[level];
}

void Record(LogLevel level, long line, const char* message) {
  LogStore& store = Store();
  // Checked before locking, so with recording off a log call never touches the mutex.
  if (!store.recording.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(store.mutex);
  // A null message is stored as empty text.
  store.lines.push_back(LogLine{level, line, message != nullptr ? message : ""});
  if (store.echo) fprintf(stderr, "[%s] %s\n", LevelName(level), message);
}

}  // namespace

std::vector<LogLine> SimLog::Lines() {
  std::lock_guard<std::mutex> lock(Store().mutex);
  return Store().lines;
}

void SimLog::Clear() {
  std::lock_guard<std::mutex> lock(Store().mutex);
  Store().lines.clear();
}

int SimLog::Count(LogLevel level, const std::string& text) {
  std::lock_guard<std::mutex> lock(Store().mutex);
  int n = 0;
  // Adds one for each line whose level and whole text both match; the bool converts to 0 or 1.
  for (const LogLine& l : Store().lines) n += (l.level == level && l.text == text);
  return n;
}

int SimLog::CountContaining(const std::string& part) {
  std::lock_guard<std::mutex> lock(Store().mutex);
  int n = 0;
  for (const LogLine& l : Store().lines) n += (l.text.find(part) != std::string::npos);
  return n;
}

void SimLog::SetRecording(bool recording) { Store().recording.store(recording); }

void SimLog::SetEcho(bool echo) {
  std::lock_guard<std::mutex> lock(Store().mutex);
  Store().echo = echo;
}

}  // namespace hostsim

COutputLog* COutputLog::GetInstance() {
  static COutputLog instance;
  return &instance;
}

void COutputLog::Trace(const char*, long line, const char* message) {
  hostsim::Record(hostsim::kTrace, line, message);
}
void COutputLog::Info(const char*, long line, const char* message) {
  hostsim::Record(hostsim::kInfo, line, message);
}
void COutputLog::Warn(const char*, long line, const char* message) {
  hostsim::Record(hostsim::kWarn, line, message);
}
void COutputLog::Error(const char*, long line, const char* message) {
  hostsim::Record(hostsim::kError, line, message);
}
