/*
 * Gives the polled waits a monotonic clock, a condition that times out on that clock, and a ticker
 * that turns sleeps into counts of 20 ms polls. A ticker takes the test clock if one is set when
 * it is built, else the real one, and keeps it; polls are counted from its start time, so a late
 * or early wake-up does not shift later counts.
 */
#include "link/poll_wait.h"

#include <time.h>

#include <atomic>

namespace camlink {
namespace {

class MonotonicClock : public PollClock {
 public:
  int64_t NowNs() override {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  }

  void WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t deadlineNs) override {
    struct timespec deadline;
    deadline.tv_sec = static_cast<time_t>(deadlineNs / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(deadlineNs % 1000000000LL);
    pthread_cond_timedwait(cond, mutex, &deadline);
  }
};

MonotonicClock g_realClock;
std::atomic<PollClock*> g_testClock{nullptr};

}  // namespace

PollClock& RealPollClock() { return g_realClock; }

void SetPollClockForTest(PollClock* clock) { g_testClock.store(clock); }

int InitMonotonicCond(pthread_cond_t* cond) {
  pthread_condattr_t attr;
  int rc = pthread_condattr_init(&attr);
  if (rc != 0) return rc;
  // The clock must be set before the condition is built, so that its deadlines are read on the
  // same clock NowNs reports.
  rc = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  if (rc == 0) rc = pthread_cond_init(cond, &attr);
  pthread_condattr_destroy(&attr);
  return rc;
}

PollTicker::PollTicker(pthread_cond_t* cond, pthread_mutex_t* mutex)
    : m_clock(g_testClock.load() != nullptr ? *g_testClock.load() : g_realClock),
      m_cond(cond),
      m_mutex(mutex),
      m_start(m_clock.NowNs()),
      m_polls(0) {}

int PollTicker::Wait() {
  // The deadline is the next multiple of 50 polls after start: at m_polls 73, nextSecond is 100
  // and the wait ends at start + 2 s; a signal at 1.47 s gives elapsed 73 and due 0.
  int64_t nextSecond = (m_polls / kPollsPerSecond + 1) * kPollsPerSecond;
  m_clock.WaitUntil(m_cond, m_mutex, m_start + nextSecond * kPollNs);
  int64_t elapsed = (m_clock.NowNs() - m_start) / kPollNs;
  int64_t due = elapsed > m_polls ? elapsed - m_polls : 0;
  m_polls += due;
  return static_cast<int>(due);
}

}  // namespace camlink
