#ifndef CAMLINK_TESTS_SUPPORT_FAKE_POLL_CLOCK_H_
#define CAMLINK_TESTS_SUPPORT_FAKE_POLL_CLOCK_H_

#include <atomic>
#include <functional>

#include "link/poll_wait.h"

namespace camlink_test {

// A clock for the waits that runs on virtual time: a wait returns at once with
// the clock moved, one 20 ms poll at a time, to its deadline, so a 60-second
// time-out takes 3000 counted polls and no real time. An action can run at a
// chosen poll, with the queue mutex released as in a real sleep; the wait
// then returns at that poll, as a signal would wake it.
class VirtualPollClock : public camlink::PollClock {
 public:
  VirtualPollClock();
  ~VirtualPollClock();

  int64_t NowNs() override { return m_now; }
  void WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t deadlineNs) override;

  int Polls() const { return m_polls; }
  void AtPoll(int poll, std::function<void()> action);

 private:
  int64_t m_now = 1000000000LL;
  int m_polls = 0;
  int m_actionAt = -1;
  std::function<void()> m_action;
};

// A clock that stands still: no poll ever falls due, so only a signal of the
// queue condition can end a wait. The real condition is waited on, with a
// safety limit of sixty real seconds (the waits' own time-out), whose expiry
// is counted instead of hanging.
class FrozenPollClock : public camlink::PollClock {
 public:
  FrozenPollClock();
  ~FrozenPollClock();

  int64_t NowNs() override { return 0; }
  void WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t deadlineNs) override;

  int Waits() const { return m_waits.load(); }
  int SafetyExpiries() const { return m_expiries.load(); }

 private:
  std::atomic<int> m_waits{0};
  std::atomic<int> m_expiries{0};
};

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_FAKE_POLL_CLOCK_H_
