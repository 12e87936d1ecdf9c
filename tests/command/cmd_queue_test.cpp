// The master's command queue: recording, generic command files, answers and
// removal. Waits that sleep are in wait_test.cpp.

#include <gtest/gtest.h>

#include "camlink/link_if.h"
#include "link/link_mgr_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// Each test starts as 3D master, because the queue operations refuse other roles.
class CmdQueueTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    BecomeMaster3D();
  }
  // LinkMgrAccess exposes the size of the manager's queue, which the link manager does not report
  // itself.
  size_t QueueSize() { return LinkMgrAccess::QueueSize(Mgr()); }
};

// Worked classes: types 12 to 21 give 0, types 8 and 9 give 2, and every other type from -1 to 11
// (including -1) gives 1.
TEST_F(CmdQueueTest, QueueClassOfEveryType) {
  for (int type = -1; type <= 21; ++type) {
    LinkQueue q = Queue(static_cast<LK_CMD_TYPE>(type));
    int expected = type > 11 ? 0 : (type == 8 || type == 9) ? 2 : 1;
    EXPECT_EQ(Mgr().IsCmdQueue(q), expected) << type;
  }
}

TEST_F(CmdQueueTest, GenericCommandFileOnlyForCommandsWithoutAFileOfTheirOwn) {
  const struct {
    LK_CMD_TYPE type;
    const char* file;  // null: no file written
  } cases[] = {
      {LK_CMD_NONE, "none"},        {LK_CMD_PL, nullptr},       {LK_CMD_FMT, "Cmd_Fmt"},
      {LK_CMD_DEL, nullptr},        {LK_CMD_SVG, nullptr},      {LK_CMD_SEEK, nullptr},
      {LK_CMD_SHOTINF, "Cmd_ShotInf"}, {LK_CMD_CHKCLIP, nullptr}, {LK_CMD_Q7INF, "Cmd_Q7Inf"},
      {LK_CMD_Q7STAT, "Cmd_Q7Stat"}, {LK_CMD_CHKSUM, "Cmd_ChkSum"},
      {LK_CMD_SERVICELOG, "Cmd_ServiceLog"},
  };
  for (const auto& c : cases) {
    LinkQueue q = Queue(c.type);
    // These fields are prefilled so the checks below show which ones SetCmdQueue resets and which
    // one it keeps.
    q.resp = 42;
    q.error = 9;
    q.answered = true;
    ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0) << c.type;
    EXPECT_EQ(q.timeout, 60);
    EXPECT_FALSE(q.answered);
    EXPECT_EQ(q.respSub, 0xFFFFFFFFUL);
    EXPECT_EQ(q.error, 0);
    EXPECT_EQ(q.resp, 42);  // the caller's result is left as it was
    if (c.file != nullptr) {
      EXPECT_EQ(ReadFile(Path(c.file)), std::string("[CMD] ") + c.file + "\n");
    }
  }
  EXPECT_FALSE(FileExists(Path("Cmd_PL")));
  EXPECT_FALSE(FileExists(Path("Cmd_Del")));
  EXPECT_FALSE(FileExists(Path("Cmd_Seek")));
  // All twelve types are queued, including the three that write no file.
  EXPECT_EQ(QueueSize(), 12u);
  EXPECT_EQ(LogCount(hostsim::kTrace, "SetCmdQueue", "SetQueue(Cmd_Fmt)"), 1);
}

// The parameter text is written after the "[CMD]" line, followed by one newline; text spanning
// several lines is kept unchanged.
TEST_F(CmdQueueTest, ParameterTextFollowsTheCommandLineAsGiven) {
  LinkQueue q = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(q, "[PARAM] 1"), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Fmt")), "[CMD] Cmd_Fmt\n[PARAM] 1\n");
  LinkQueue shot = Queue(LK_CMD_SHOTINF);
  ASSERT_EQ(Mgr().SetCmdQueue(shot, "[PARAM] 5\n[EXTRA] a b"), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_ShotInf")), "[CMD] Cmd_ShotInf\n[PARAM] 5\n[EXTRA] a b\n");
}

TEST_F(CmdQueueTest, NotificationsAreNeitherWrittenNorQueued) {
  // A notification type answers 0 but writes no file and adds no queue entry.
  LinkQueue q = Queue(LK_NOTIFY_STRIDETYPE);
  EXPECT_EQ(Mgr().SetCmdQueue(q, "[PARAM] 1"), 0);
  EXPECT_FALSE(FileExists(Path("N_StrideType")));
  EXPECT_EQ(QueueSize(), 0u);
}

// The first command's file stays as it was: a refused command is never
// carried, and the answer the master awaits stays the first one's.
TEST_F(CmdQueueTest, SecondCommandOfATypeIsRefusedAndLeavesTheFirstOnesFile) {
  LinkQueue first = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().SetCmdQueue(first, "[PARAM] 1"), 0);
  LinkQueue second = Queue(LK_CMD_CHKSUM);
  // A second command of a queued type answers -1 and logs one warning.
  EXPECT_EQ(Mgr().SetCmdQueue(second, "[PARAM] 2"), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "SetCmdQueue", "Already exist Queue (Cmd_ChkSum)"), 1);
  EXPECT_EQ(ReadFile(Path("Cmd_ChkSum")), "[CMD] Cmd_ChkSum\n[PARAM] 1\n");
  EXPECT_EQ(QueueSize(), 1u);
}

// Types 21 and -1 lie outside the accepted range. Each role pair below is not master, so all four
// operations answer -1, and nothing is written, queued or logged.
TEST_F(CmdQueueTest, WrongRoleOrUnknownTypeIsRefusedSilently) {
  LinkQueue outside = Queue(static_cast<LK_CMD_TYPE>(21));
  EXPECT_EQ(Mgr().SetCmdQueue(outside, ""), -1);
  EXPECT_EQ(Mgr().CreateCmdFile(outside, ""), -1);
  LinkQueue negative = Queue(static_cast<LK_CMD_TYPE>(-1));
  EXPECT_EQ(Mgr().SetCmdQueue(negative, ""), -1);
  EXPECT_EQ(Mgr().CreateCmdFile(negative, ""), -1);
  const char* const slaveOrNone[][2] = {{"2", nullptr}, {nullptr, "2"}, {nullptr, nullptr}};
  for (const auto& role : slaveOrNone) {
    SetRole(role[0], role[1]);
    LinkQueue q = Queue(LK_CMD_FMT);
    EXPECT_EQ(Mgr().SetCmdQueue(q, ""), -1);
    EXPECT_EQ(Mgr().CreateCmdFile(q, ""), -1);
    EXPECT_EQ(Mgr().WaitCmdQueue(q), -1);
    EXPECT_EQ(Mgr().RespCmdQueue(q), -1);
  }
  EXPECT_FALSE(FileExists(Path("Cmd_Fmt")));
  EXPECT_EQ(QueueSize(), 0u);
  EXPECT_TRUE(hostsim::SimLog::Lines().empty());
}

// A sync-playback master may queue commands just like a 3D master.
TEST_F(CmdQueueTest, SyncPlaybackMasterIsMasterSideToo) {
  BecomeSyncMaster();
  LinkQueue q = Queue(LK_CMD_FMT);
  EXPECT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  EXPECT_EQ(QueueSize(), 1u);
}

// The file is named by GetCmdName, so any type gets one, including notifications and types that
// SetCmdQueue writes no file for.
TEST_F(CmdQueueTest, CreateCmdFileWritesAnyTypeAndQueuesNothing) {
  for (LK_CMD_TYPE type : {LK_CMD_DEL, LK_NOTIFY_PBSTAT, LK_CMD_PL}) {
    LinkQueue q = Queue(type);
    ASSERT_EQ(Mgr().CreateCmdFile(q, "[PARAM] 7"), 0);
    std::string name = Mgr().GetCmdName(q);
    EXPECT_EQ(ReadFile(Path(name)), "[CMD] " + name + "\n[PARAM] 7\n");
  }
  EXPECT_EQ(QueueSize(), 0u);
}

// The first wait answers -1 because nothing is queued. The second answers 0 at once because only
// another type is queued, and that entry stays.
TEST_F(CmdQueueTest, WaitWithoutSleepingWhenThereIsNothingToWaitFor) {
  LinkQueue q = Queue(LK_CMD_FMT);
  EXPECT_EQ(Mgr().WaitCmdQueue(q), -1);  // empty queue
  LinkQueue other = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().SetCmdQueue(other, ""), 0);
  EXPECT_EQ(Mgr().WaitCmdQueue(q), 0);  // only another type is queued
  EXPECT_EQ(QueueSize(), 1u);
}

// An answer stored before the wait is handed over at once; the wait copies resp, the low 32 bits
// of respSub and error, and removes the entry.
TEST_F(CmdQueueTest, AnswerMarkedBeforeTheWaitIsReturnedAtOnce) {
  LinkQueue q = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  LinkQueue answer = Queue(LK_CMD_CHKSUM);
  answer.resp = -3;
  answer.respSub = 0x34567890UL | ~0xFFFFFFFFUL;  // bits past 32 (x86_64) do not travel
  answer.error = 4;
  ASSERT_EQ(Mgr().RespCmdQueue(answer), 0);
  EXPECT_EQ(LogCount(hostsim::kInfo, "RespCmdQueue", "Resp Cmd_ChkSum -3"), 1);
  LinkQueue waited = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().WaitCmdQueue(waited), 0);
  EXPECT_EQ(waited.resp, -3);
  EXPECT_EQ(waited.respSub, 0x34567890UL);
  EXPECT_EQ(waited.error, 4);
  EXPECT_EQ(QueueSize(), 0u);
}

// Answering a type that is not queued answers -1 and logs a warning naming the command.
TEST_F(CmdQueueTest, AnswerForATypeNotQueuedIsRefused) {
  LinkQueue q = Queue(LK_CMD_SEEK);
  EXPECT_EQ(Mgr().RespCmdQueue(q), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "RespCmdQueue", "NO Queue Cmd_Seek"), 1);
}

// Deleting before anything is queued answers -1. After the entry is removed, CLinkIF's
// DeleteCmdQueue answers -1 as well.
TEST_F(CmdQueueTest, DeleteRemovesOnlyAQueuedType) {
  LinkQueue q = Queue(LK_CMD_FMT);
  EXPECT_EQ(Mgr().DeleteCmdQueue(q), -1);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  BecomeNoRole();  // removal has no role gate
  EXPECT_EQ(Mgr().DeleteCmdQueue(q), 0);
  EXPECT_EQ(LogCount(hostsim::kTrace, "DeleteCmdQueue", "Erase Queue(Cmd_Fmt)"), 1);
  EXPECT_EQ(QueueSize(), 0u);
  CLinkIF link;
  EXPECT_EQ(link.DeleteCmdQueue(q), -1);
}

// With a transfer error, RespCmd takes the type from the path's file name (Cmd_Seek, logged as
// type 5) instead of the answer's own type, and marks the entry with resp -1, respSub 0xFFFFFFFF
// and the error 5.
TEST_F(CmdQueueTest, FailedTransferMarksTheEntryWithResultMinusOne) {
  LinkQueue sent = Queue(LK_CMD_SEEK);
  ASSERT_EQ(Mgr().SetCmdQueue(sent, ""), 0);
  std::string path = Dir() + "/Cmd_Seek.cmp";
  LinkQueue answer = Queue(LK_CMD_FMT);
  EXPECT_EQ(Mgr().RespCmd(&path[0], answer, 5), -1);
  EXPECT_EQ(answer.type, LK_CMD_SEEK);
  EXPECT_EQ(answer.resp, -1);
  EXPECT_EQ(answer.error, 5);
  EXPECT_EQ(LogCount(hostsim::kWarn, "RespCmd", "RespCmd[type:5] Err(5)"), 1);
  EXPECT_FALSE(FileExists(path));  // nothing was read or written

  ASSERT_EQ(Mgr().WaitCmdQueue(sent), 0);
  EXPECT_EQ(sent.resp, -1);
  EXPECT_EQ(sent.respSub, 0xFFFFFFFFUL);
  EXPECT_EQ(sent.error, 5);
}

// The name is taken between the last "/" and the last ".cmp". Without both, it is logged as
// unknown, and the type becomes 0 with resp left at 0. An unrecognised name gives type 0 with resp
// -1, and in every case no entry of type 0 is queued.
TEST_F(CmdQueueTest, FailedTransferWithAPathThatNamesNoCompletionFile) {
  const struct {
    const char* path;
    LK_CMD_TYPE type;
    int resp;
    bool unknown;
  } cases[] = {
      {"Cmd_Seek", LK_CMD_NONE, 0, true},             // no "/" and no ".cmp"
      {"/x/Cmd_Seek", LK_CMD_NONE, 0, true},          // no ".cmp"
      {"/x.cmp/Cmd_Seek", LK_CMD_NONE, 0, true},      // ".cmp" before the last "/"
      {"/x/Cmd_Nothing.cmp", LK_CMD_NONE, -1, false}, // unknown name: type 0
      {"/x/Cmd_Del.cmp.cmp", LK_CMD_NONE, -1, false}, // the last ".cmp" counts
  };
  for (const auto& c : cases) {
    // The log is cleared for each case, so every count belongs to that path alone.
    hostsim::SimLog::Clear();
    std::string path = c.path;
    LinkQueue answer = Queue(LK_CMD_FMT);
    EXPECT_EQ(Mgr().RespCmd(&path[0], answer, 2), -1) << c.path;
    EXPECT_EQ(answer.type, c.type) << c.path;
    EXPECT_EQ(answer.resp, c.resp) << c.path;
    EXPECT_EQ(LogCount(hostsim::kError, "RespCmd", "Unknown Cmd(" + path + ")"), c.unknown ? 1 : 0);
    EXPECT_EQ(LogCount(hostsim::kWarn, "RespCmd", "RespCmd[type:0] Err(2)"), 1);
    EXPECT_EQ(LogCount(hostsim::kWarn, "RespCmdQueue", "NO Queue none"), 1);
  }
}

// A missing answer file logs "open err" and answers -1, as do a null path and a slave caller.
TEST_F(CmdQueueTest, AnswerFileThatCannotBeReadMarksNothing) {
  LinkQueue sent = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(sent, ""), 0);
  std::string path = Path("Cmd_Fmt.cmp");
  LinkQueue answer = Queue(LK_CMD_NONE);
  EXPECT_EQ(Mgr().RespCmd(&path[0], answer, 0), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "RespCmd", path + " open err"), 1);
  EXPECT_EQ(Mgr().RespCmd(nullptr, answer, 0), -1);
  BecomeSlave3D();
  EXPECT_EQ(Mgr().RespCmd(&path[0], answer, 0), -1);
}

// The answer file holds "[CMD]", "[PARAM]" and "[CARDSTAT]" lines but no result lines; the waited
// entry still gets resp 0 and respSub 0xFFFFFFFF.
TEST_F(CmdQueueTest, CardTextAnswerIsMarkedWithResultZeroAndNoSubResult) {
  LinkQueue sent = Queue(LK_CMD_Q7STAT);
  ASSERT_EQ(Mgr().SetCmdQueue(sent, ""), 0);
  WriteFile(Path("Cmd_Q7Stat.cmp"), "[CMD] Cmd_Q7Stat\n[PARAM] 0\n[CARDSTAT] 1 2 0 0 1 100 50 0\n");
  std::string path = Path("Cmd_Q7Stat.cmp");
  LinkQueue answer = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RespCmd(&path[0], answer, 0), 0);
  ASSERT_EQ(Mgr().WaitCmdQueue(sent), 0);
  EXPECT_EQ(sent.resp, 0);
  EXPECT_EQ(sent.respSub, 0xFFFFFFFFUL);
}

}  // namespace
}  // namespace camlink_test
