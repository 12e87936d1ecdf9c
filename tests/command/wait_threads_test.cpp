// The waits against answers, removals and requests arriving on other threads.

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "link/link_mgr_access.h"
#include "link/poll_wait.h"
#include "support/fake_poll_clock.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

void SleepMs(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

class WaitThreads : public LinkTest {};

TEST_F(WaitThreads, MarkedAnswerEndsTheMastersWaitWithinOnePoll) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  int64_t markedAt = 0;  // read after the join
  std::thread answering([&] {
    SleepMs(110);
    LinkQueue answer = Queue(LK_CMD_FMT);
    answer.resp = 12;
    markedAt = camlink::RealPollClock().NowNs();
    EXPECT_EQ(Mgr().RespCmdQueue(answer), 0);
  });
  EXPECT_EQ(Mgr().WaitCmdQueue(q), 0);
  int64_t returnedAt = camlink::RealPollClock().NowNs();
  answering.join();
  EXPECT_EQ(q.resp, 12);
  EXPECT_LT(returnedAt - markedAt, camlink::kPollNs);
}

// With the clock stopped no poll ever falls due: only the change itself can
// end these waits.
TEST_F(WaitThreads, AnswerWakesTheMastersWaitWithoutAPoll) {
  FrozenPollClock clock;
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  std::thread answering([&] {
    // The answer comes once the wait sleeps (on a loaded machine 30 ms may
    // not be enough for the waiter to get there); ten seconds at most.
    for (int tries = 0; clock.Waits() == 0 && tries < 1000; ++tries) SleepMs(10);
    LinkQueue answer = Queue(LK_CMD_CHKSUM);
    answer.resp = 4;
    EXPECT_EQ(Mgr().RespCmdQueue(answer), 0);
  });
  EXPECT_EQ(Mgr().WaitCmdQueue(q), 0);
  answering.join();
  EXPECT_EQ(q.resp, 4);
  EXPECT_GE(clock.Waits(), 1);
  EXPECT_EQ(clock.SafetyExpiries(), 0);
}

TEST_F(WaitThreads, RemovalWakesTheMastersWaitWithoutAPoll) {
  FrozenPollClock clock;
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  std::thread deleting([&] {
    for (int tries = 0; clock.Waits() == 0 && tries < 1000; ++tries) SleepMs(10);
    LinkQueue gone = Queue(LK_CMD_FMT);
    EXPECT_EQ(Mgr().DeleteCmdQueue(gone), 0);
  });
  EXPECT_EQ(Mgr().WaitCmdQueue(q), -1);
  deleting.join();
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitCmdQueue", "Cmd_Fmt is Deleted!"), 1);
  EXPECT_EQ(clock.SafetyExpiries(), 0);
}

// Time runs for one thread only: its waits end at once at their deadlines,
// on virtual time. Every other thread's clock stands still, so only a signal
// of the queue condition ends its wait (with a safety limit of ten real
// seconds, whose expiry is counted instead of hanging).
class OneThreadRunsPollClock : public camlink::PollClock {
 public:
  OneThreadRunsPollClock() : m_runner(std::this_thread::get_id()) {
    camlink::SetPollClockForTest(this);
  }
  ~OneThreadRunsPollClock() { camlink::SetPollClockForTest(nullptr); }

  int64_t NowNs() override { return Runs() ? m_now : 0; }
  void WaitUntil(pthread_cond_t* cond, pthread_mutex_t* mutex, int64_t deadlineNs) override {
    if (Runs()) {
      pthread_mutex_unlock(mutex);
      m_now = deadlineNs;
      pthread_mutex_lock(mutex);
      return;
    }
    m_frozen.WaitUntil(cond, mutex, deadlineNs);
  }
  int StillWaits() const { return m_frozen.Waits(); }
  int SafetyExpiries() const { return m_frozen.SafetyExpiries(); }

 private:
  bool Runs() const { return std::this_thread::get_id() == m_runner; }

  const std::thread::id m_runner;
  int64_t m_now = 1000000000LL;  // touched by the runner only
  FrozenPollClock m_frozen;
};

// Two waits for the same command: the one whose countdown runs out removes
// the entry, and the other learns of it at once, not at its next wake-up.
TEST_F(WaitThreads, ATimedOutWaitRemovingItsEntryWakesTheOtherWaiter) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  OneThreadRunsPollClock clock;
  int otherResult = 0;  // read after the join
  std::thread other([&] {
    LinkQueue same = Queue(LK_CMD_FMT);
    otherResult = Mgr().WaitCmdQueue(same);
  });
  while (clock.StillWaits() == 0) SleepMs(1);
  EXPECT_EQ(Mgr().WaitCmdQueue(q), -1);
  other.join();
  EXPECT_EQ(otherResult, -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitCmdQueue", "Cmd_Fmt Timeout!"), 1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitCmdQueue", "Cmd_Fmt is Deleted!"), 1);
  EXPECT_EQ(clock.SafetyExpiries(), 0);
}

TEST_F(WaitThreads, ArrivingRequestWakesTheSlavesWaitWithoutAPoll) {
  FrozenPollClock clock;
  BecomeSlave3D();
  WriteFile(Path("Cmd_Del"), "[CMD] Cmd_Del\n");
  std::thread intake([&] {
    SleepMs(30);
    std::string path = Path("Cmd_Del");
    LinkQueue arrived = Queue(LK_CMD_NONE);
    EXPECT_EQ(Mgr().RequestCmd(&path[0], arrived), 0);
  });
  LinkQueue q = Queue(LK_CMD_DEL);
  EXPECT_EQ(Mgr().WaitRequest(q), 0);
  intake.join();
  EXPECT_EQ(q.timeout, 60);
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);
  EXPECT_EQ(clock.SafetyExpiries(), 0);
}

TEST_F(WaitThreads, MasterQueueUnderWaitsAnswersAndDeletesFromManyThreads) {
  BecomeMaster3D();
  const LK_CMD_TYPE types[] = {LK_CMD_FMT, LK_CMD_CHKSUM, LK_CMD_SERVICELOG, LK_CMD_Q7STAT};
  std::atomic<int> answered{0};
  std::thread waiters[4];
  for (int i = 0; i < 4; ++i) {
    waiters[i] = std::thread([&, i] {
      for (int round = 0; round < 5; ++round) {
        LinkQueue q = Queue(types[i]);
        if (Mgr().SetCmdQueue(q, "") != 0) continue;
        int rc = Mgr().WaitCmdQueue(q);
        if (rc == 0 && q.resp == 100 + i) ++answered;
      }
    });
  }
  std::atomic<bool> stop{false};
  std::thread answerer([&] {
    while (!stop.load()) {
      for (int i = 0; i < 4; ++i) {
        LinkQueue answer = Queue(types[i]);
        answer.resp = 100 + i;
        Mgr().RespCmdQueue(answer);
      }
      SleepMs(5);
    }
  });
  std::thread deleter([&] {
    while (!stop.load()) {
      LinkQueue other = Queue(LK_CMD_SHOTINF);
      Mgr().SetCmdQueue(other, "");
      Mgr().DeleteCmdQueue(other);
      SleepMs(3);
    }
  });
  for (std::thread& t : waiters) t.join();
  stop = true;
  answerer.join();
  deleter.join();
  EXPECT_EQ(answered.load(), 20);
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);
}

}  // namespace
}  // namespace camlink_test
