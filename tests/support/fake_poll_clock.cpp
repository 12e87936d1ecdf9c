/*
 * Each of the two clocks installs itself as the waits' poll clock when constructed and clears the
 * setting to nullptr when destroyed. VirtualPollClock advances virtual time by kPollNs per counted
 * poll without sleeping, and can run one action at a chosen poll. FrozenPollClock ignores the
 * deadline and blocks on the real condition for up to sixty real seconds.
 */
#include "support/fake_poll_clock.h"

#include <errno.h>

namespace camlink_test {

VirtualPollClock::VirtualPollClock() { camlink::SetPollClockForTest(this); }

VirtualPollClock::~VirtualPollClock() { camlink::SetPollClockForTest(nullptr); }

void VirtualPollClock::WaitUntil(pthread_cond_t*, pthread_mutex_t* mutex, int64_t deadlineNs) {
  // The mutex is released as a real wait would release it, so the action may take it.
  pthread_mutex_unlock(mutex);
  while (m_now < deadlineNs) {
    m_now += camlink::kPollNs;
    ++m_polls;
    // Polls are counted from 1, so the default m_actionAt of -1 never matches.
    if (m_polls == m_actionAt && m_action) {
      m_action();
      // Stops short of the deadline, as a signal would wake a real wait.
      break;
    }
  }
  pthread_mutex_lock(mutex);
}

void VirtualPollClock::AtPoll(int poll, std::function<void()> action) {
  m_actionAt = poll;
  m_action = std::move(action);
}

FrozenPollClock::FrozenPollClock() { camlink::SetPollClockForTest(this); }

FrozenPollClock::~FrozenPollClock() { camlink::SetPollClockForTest(nullptr); }

void FrozenPollClock::WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t) {
  ++m_waits;
  int64_t limit = camlink::RealPollClock().NowNs() + 60LL * 1000000000LL;
  struct timespec deadline;
  // For example, a limit of 61500000000 ns gives 61 s and 500000000 ns.
  deadline.tv_sec = static_cast<time_t>(limit / 1000000000LL);
  deadline.tv_nsec = static_cast<long>(limit % 1000000000LL);
  if (pthread_cond_timedwait(cond, mutex, &deadline) == ETIMEDOUT) ++m_expiries;
}

}  // namespace camlink_test
