#ifndef CAMLINK_LINK_POLL_WAIT_H_
#define CAMLINK_LINK_POLL_WAIT_H_

#include <pthread.h>
#include <stdint.h>

namespace camlink {

// The two waits (the master's WaitCmdQueue, the slave's WaitRequest) count
// 20 ms polls on the monotonic clock: 50 polls make a second and they give up
// after 60 seconds. Between polls they sleep on the queue condition, which
// every change they wait for signals, so an answer or a request wakes its
// waiter at once instead of at the next poll.
const int64_t kPollNs = 20LL * 1000 * 1000;
const int kPollBudgetMs = 1000;
const int kPollStepMs = 20;
const int kWaitSeconds = 60;
const int kPollsPerSecond = kPollBudgetMs / kPollStepMs;

// Time and sleep of the waits. The one real clock is the monotonic clock; a
// test replaces it to count polls instead of sleeping them.
class PollClock {
 public:
  virtual int64_t NowNs() = 0;
  // Called with `mutex` held and returns with it held again. Returns when
  // `cond` is signalled, when `deadlineNs` has come, or spuriously.
  virtual void WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t deadlineNs) = 0;

 protected:
  ~PollClock() = default;
};

PollClock& RealPollClock();
// Replaces the clock of every wait (null restores the real one). For tests.
void SetPollClockForTest(PollClock* clock);

// Initialises a condition that waits on the monotonic clock.
int InitMonotonicCond(pthread_cond_t* cond);

// The polls of one wait, counted from the moment it starts. Nothing needs
// the waiter between whole seconds (every change it waits for signals it), so
// it sleeps until the next whole second of polls and is woken early by a
// signal: 60 wake-ups in an unanswered minute instead of 3000.
class PollTicker {
 public:
  PollTicker(pthread_cond_t* cond, pthread_mutex_t* mutex);
  // Sleeps, with the mutex released, until the next whole second of polls has
  // passed or the condition is signalled. Returns how many polls have fallen
  // due since the last call: 0 when woken early within a poll.
  int Wait();

 private:
  PollClock& m_clock;
  pthread_cond_t* m_cond;
  pthread_mutex_t* m_mutex;
  int64_t m_start;
  int64_t m_polls;  // polls counted so far
};

// The one-second countdown of a wait: each 50th poll takes a second off.
// Returns true when a second has gone.
inline bool CountPoll(int& budgetMs) {
  if (budgetMs > kPollStepMs) {
    budgetMs -= kPollStepMs;
    return false;
  }
  budgetMs = kPollBudgetMs;
  return true;
}

}  // namespace camlink

#endif  // CAMLINK_LINK_POLL_WAIT_H_
