// The two waits: the master's WaitCmdQueue and the slave's WaitRequest. They
// run on a virtual clock here, so the 60-second time-outs are proved by
// counting their 20 ms polls instead of sleeping them.

#include <gtest/gtest.h>

#include <functional>

#include "link/link_mgr_access.h"
#include "support/fake_poll_clock.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// The fixture's virtual clock runs the action queued with AtPoll when the wait reaches that poll
// number, and Polls reports how many polls the wait made.
class WaitTest : public LinkTest {
 protected:
  void AtPoll(int poll, std::function<void()> action) { m_clock.AtPoll(poll, std::move(action)); }
  int Polls() const { return m_clock.Polls(); }
  size_t QueueSize() { return LinkMgrAccess::QueueSize(Mgr()); }

 private:
  VirtualPollClock m_clock;
};

// 60 seconds at 20 ms a poll is 3000 polls.
TEST_F(WaitTest, UnansweredCommandTimesOutAfterExactly3000Polls) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  q.resp = 17;
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  // These changes come after queuing, so getting back respSub all ones and error 0 shows the
  // caller receives the stored entry and not its own edits; resp 17 was set before queuing and so
  // survives.
  q.respSub = 1;
  q.error = 2;
  EXPECT_EQ(Mgr().WaitCmdQueue(q), -1);
  EXPECT_EQ(Polls(), 3000);
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitCmdQueue", "Cmd_Fmt Timeout!"), 1);
  EXPECT_EQ(LogCount(hostsim::kTrace, "WaitCmdQueue", "Erase Queue(Cmd_Fmt)"), 1);
  EXPECT_EQ(QueueSize(), 0u);
  // The caller receives the entry as it was queued.
  EXPECT_EQ(q.resp, 17);
  EXPECT_EQ(q.respSub, 0xFFFFFFFFUL);
  EXPECT_EQ(q.error, 0);
}

// Poll 150 at 20 ms is 3 seconds; the wait returns on that same poll with both answer values and
// leaves the queue empty.
TEST_F(WaitTest, AnswerMarkedThreeSecondsIntoTheWaitEndsItAtTheNextPoll) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  AtPoll(150, [this] {
    LinkQueue answer = Queue(LK_CMD_CHKSUM);
    answer.resp = 3;
    answer.respSub = 8;
    answer.error = 0;
    ASSERT_EQ(Mgr().RespCmdQueue(answer), 0);
  });
  EXPECT_EQ(Mgr().WaitCmdQueue(q), 0);
  EXPECT_EQ(Polls(), 150);
  EXPECT_EQ(q.resp, 3);
  EXPECT_EQ(q.respSub, 8UL);
  EXPECT_EQ(QueueSize(), 0u);
}

// An answer marked at poll 3000 is seen before the time-out is declared, so the wait succeeds and
// no time-out is logged.
TEST_F(WaitTest, AnswerAtTheVeryLastPollStillCounts) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  AtPoll(3000, [this] {
    LinkQueue answer = Queue(LK_CMD_CHKSUM);
    answer.resp = 6;
    ASSERT_EQ(Mgr().RespCmdQueue(answer), 0);
  });
  EXPECT_EQ(Mgr().WaitCmdQueue(q), 0);
  EXPECT_EQ(q.resp, 6);
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitCmdQueue", "Cmd_ChkSum Timeout!"), 0);
}

// Removing the entry ends the wait on the poll where the removal happens, with -1 and a deletion
// warning instead of a time-out.
TEST_F(WaitTest, DeletingTheAwaitedEntryEndsTheWaitWithinOnePoll) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  q.resp = 21;
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  AtPoll(10, [this] {
    LinkQueue gone = Queue(LK_CMD_FMT);
    ASSERT_EQ(Mgr().DeleteCmdQueue(gone), 0);
  });
  EXPECT_EQ(Mgr().WaitCmdQueue(q), -1);
  EXPECT_EQ(Polls(), 10);
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitCmdQueue", "Cmd_Fmt is Deleted!"), 1);
  EXPECT_EQ(q.resp, 21);  // the caller's record is not changed
  EXPECT_EQ(q.respSub, 0xFFFFFFFFUL);
}

// The slave's countdown starts at 60 and loses one second every 50 polls, reaching 0 at poll 3000.
TEST_F(WaitTest, UnreceivedRequestTimesOutAfterExactly3000Polls) {
  BecomeSlave3D();
  LinkQueue q = Queue(LK_CMD_DEL);
  EXPECT_EQ(Mgr().WaitRequest(q), -1);
  EXPECT_EQ(Polls(), 3000);
  EXPECT_EQ(q.timeout, 0);  // the countdown lives in the caller's record
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitRequest", "Cmd_Del Timeout!"), 1);
}

// 120 polls are 2.4 seconds, and only whole seconds come off, so 60 becomes 58.
TEST_F(WaitTest, RequestArrivingMidWaitIsTaken) {
  BecomeSlave3D();
  WriteFile(Path("Cmd_Svg"), "[CMD] Cmd_Svg\n");
  AtPoll(120, [this] {
    std::string path = Path("Cmd_Svg");
    LinkQueue arrived = Queue(LK_CMD_NONE);
    ASSERT_EQ(Mgr().RequestCmd(&path[0], arrived), 0);
  });
  LinkQueue q = Queue(LK_CMD_SVG);
  EXPECT_EQ(Mgr().WaitRequest(q), 0);
  EXPECT_EQ(Polls(), 120);
  EXPECT_EQ(q.timeout, 58);  // two whole seconds went by
  EXPECT_EQ(QueueSize(), 0u);
}

// A request that arrives on the final poll is still erased when the wait fails, which leaves the
// queue empty for later waits.
TEST_F(WaitTest, RequestArrivingAtTheVeryLastPollIsRemovedAndTheWaitStillFails) {
  BecomeSlave3D();
  WriteFile(Path("Cmd_Del"), "[CMD] Cmd_Del\n");
  AtPoll(3000, [this] {
    std::string path = Path("Cmd_Del");
    LinkQueue arrived = Queue(LK_CMD_NONE);
    ASSERT_EQ(Mgr().RequestCmd(&path[0], arrived), 0);
  });
  LinkQueue q = Queue(LK_CMD_DEL);
  EXPECT_EQ(Mgr().WaitRequest(q), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "WaitRequest", "Cmd_Del Timeout!"), 1);
  EXPECT_EQ(LogCount(hostsim::kTrace, "WaitRequest", "Erase Queue(Cmd_Del)"), 1);
  EXPECT_EQ(QueueSize(), 0u);
}

// A wait called in the wrong role fails before its first poll, so the poll count stays 0.
TEST_F(WaitTest, WaitsAreRoleGated) {
  BecomeSlave3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  EXPECT_EQ(Mgr().WaitCmdQueue(q), -1);
  BecomeSyncMaster();
  EXPECT_EQ(Mgr().WaitRequest(q), -1);
  EXPECT_EQ(Polls(), 0);
}

}  // namespace
}  // namespace camlink_test
