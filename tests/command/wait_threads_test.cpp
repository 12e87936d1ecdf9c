// The waits against answers and requests arriving on other threads, in real
// time.

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "link/link_mgr_access.h"
#include "link/poll_wait.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// A real 20 ms poll that is counted.
std::atomic<int> g_polls{0};

void RealCountedPoll() {
  struct timespec poll = {0, 20 * 1000 * 1000};
  nanosleep(&poll, nullptr);
  ++g_polls;
}

void SleepMs(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

class WaitThreads : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    g_polls = 0;
  }
};

TEST_F(WaitThreads, MarkedAnswerEndsTheMastersWaitWithinOnePoll) {
  camlink::SetPollSleepForTest(&RealCountedPoll);
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  std::atomic<int> pollsAtAnswer{-1};
  std::thread answering([&] {
    SleepMs(110);
    LinkQueue answer = Queue(LK_CMD_FMT);
    answer.resp = 12;
    pollsAtAnswer = g_polls.load();
    EXPECT_EQ(Mgr().RespCmdQueue(answer), 0);
  });
  EXPECT_EQ(Mgr().WaitCmdQueue(q), 0);
  int pollsAtReturn = g_polls.load();
  answering.join();
  EXPECT_EQ(q.resp, 12);
  EXPECT_GE(pollsAtAnswer.load(), 1);
  EXPECT_LE(pollsAtReturn - pollsAtAnswer.load(), 1);
}

TEST_F(WaitThreads, RequestQueuedByTheIntakeThreadEndsTheSlavesWait) {
  BecomeSlave3D();
  WriteFile(Path("Cmd_Del"), "[CMD] Cmd_Del\n");
  std::thread intake([&] {
    SleepMs(50);
    std::string path = Path("Cmd_Del");
    LinkQueue arrived = Queue(LK_CMD_NONE);
    EXPECT_EQ(Mgr().RequestCmd(&path[0], arrived), 0);
  });
  LinkQueue q = Queue(LK_CMD_DEL);
  EXPECT_EQ(Mgr().WaitRequest(q), 0);
  intake.join();
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);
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
