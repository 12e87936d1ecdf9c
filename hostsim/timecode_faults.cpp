/*
 * Keeps one process-wide switch that makes a single chosen timecode call fail. FailTimecodeCall
 * clears the name last hit, stores the failure mode and arms a countdown. Each counted call runs
 * TimecodeCallFails, which lowers the countdown by one. The call that lowers it from 1 to 0
 * records its name under the mutex and then either answers true or throws. FailedTimecodeCall
 * reads that name under the same mutex.
 */
#include "hostsim/timecode_faults.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace hostsim {
namespace {

struct TimecodeSwitch {
  std::atomic<int> countdown{0};  // 0: no failure to come
  std::atomic<TimecodeFailure> how{TimecodeFailure::kCode};
  std::mutex mutex;  // guards `hit`
  std::string hit;
};

TimecodeSwitch& Switch() {
  static TimecodeSwitch timecodes;
  return timecodes;
}

}  // namespace

void FailTimecodeCall(int n, TimecodeFailure how) {
  TimecodeSwitch& s = Switch();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hit.clear();
  }
  s.how.store(how);
  // A zero or negative `n` stores 0, which disarms the switch; HealTimecodes relies on this.
  s.countdown.store(n > 0 ? n : 0);
}

void HealTimecodes() { FailTimecodeCall(0); }

std::string FailedTimecodeCall() {
  TimecodeSwitch& s = Switch();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.hit;
}

bool TimecodeCallFails(const char* call) {
  TimecodeSwitch& s = Switch();
  int left = s.countdown.load();
  // Only the call that takes the count from 1 to 0 fails.
  while (left > 0 && !s.countdown.compare_exchange_weak(left, left - 1)) {
  }
  // `left` holds the value before this call's decrement. After FailTimecodeCall(3), the calls see
  // 3, 2 and 1, so only the third fails. Once the count is 0 nothing is decremented and every call
  // passes.
  if (left != 1) return false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hit = call;
  }
  if (s.how.load() == TimecodeFailure::kThrow) {
    throw std::runtime_error(std::string("timecode call failed: ") + call);
  }
  return true;
}

}  // namespace hostsim
