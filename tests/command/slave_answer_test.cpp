// The slave's intake of command files and its completion files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camlink/link_if.h"
#include "link/link_mgr_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// Every test here starts in the slave 3D role; a test that needs the master switches roles itself
// before calling anything.
class SlaveAnswerTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    BecomeSlave3D();
  }
  // Each call overwrites the one file named "arrived", so RequestCmd sees only this call's
  // content; the path is copied into a std::string because RequestCmd takes a non-const char
  // pointer.
  int Arrive(const std::string& content, LinkQueue& q) {
    WriteFile(Path("arrived"), content);
    std::string path = Path("arrived");
    return Mgr().RequestCmd(&path[0], q);
  }
  // The tests read the queue length through the access helper, since emptiness is what proves an
  // entry was queued or removed.
  size_t QueueSize() { return LinkMgrAccess::QueueSize(Mgr()); }
};

// A file carrying only a [CMD] line must come back with its name unchanged, resp 0 and respSub all
// ones.
TEST_F(SlaveAnswerTest, OnlyDeleteSalvageAndCardRequestsAreQueued) {
  const struct {
    const char* name;
    bool queued;
  } cases[] = {
      {"Cmd_PL", false},   {"Cmd_Fmt", false},     {"Cmd_Del", true},     {"Cmd_Svg", true},
      {"Cmd_Seek", false}, {"Cmd_ShotInf", false}, {"Cmd_ChkClip", false}, {"Cmd_Q7Inf", true},
      {"Cmd_Q7Stat", true}, {"Cmd_ChkSum", false}, {"N_BESetting", false},
  };
  // DeleteCmdQueue returning 0 proves the arrival left an entry and -1 proves it left none, so
  // only the rows marked true may be queued.
  for (const auto& c : cases) {
    LinkQueue q = Queue(LK_CMD_NONE);
    ASSERT_EQ(Arrive(std::string("[CMD] ") + c.name + "\n", q), 0) << c.name;
    EXPECT_EQ(Mgr().GetCmdName(q), c.name);
    EXPECT_EQ(q.resp, 0);
    EXPECT_EQ(q.respSub, 0xFFFFFFFFUL);
    LinkQueue wanted = Queue(q.type);
    EXPECT_EQ(Mgr().DeleteCmdQueue(wanted), c.queued ? 0 : -1) << c.name;
  }
}

// The two arrivals differ only in their [RESP] value, yet a single entry remains; WaitRequest then
// finds it on its first check, so the countdown keeps its starting 60 and the erase is logged
// once.
TEST_F(SlaveAnswerTest, SameRequestArrivingTwiceIsQueuedOnce) {
  LinkQueue q = Queue(LK_CMD_NONE);
  ASSERT_EQ(Arrive("[CMD] Cmd_Del\n[RESP] 1\n", q), 0);
  ASSERT_EQ(Arrive("[CMD] Cmd_Del\n[RESP] 2\n", q), 0);
  EXPECT_EQ(QueueSize(), 1u);
  LinkQueue wanted = Queue(LK_CMD_DEL);
  EXPECT_EQ(Mgr().WaitRequest(wanted), 0);
  EXPECT_EQ(QueueSize(), 0u);
  EXPECT_EQ(wanted.timeout, 60);  // taken at once, no second counted
  EXPECT_EQ(LogCount(hostsim::kTrace, "WaitRequest", "Erase Queue(Cmd_Del)"), 1);
}

// In the master role every slave-side call returns -1, whether it reads a request, writes either
// form of answer or waits, and no completion file appears; a null path is refused as well.
TEST_F(SlaveAnswerTest, MasterSideCannotTakeRequestsOrAnswer) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_NONE);
  EXPECT_EQ(Arrive("[CMD] Cmd_Del\n", q), -1);
  LinkQueue answer = Queue(LK_CMD_FMT);
  EXPECT_EQ(Mgr().CreateRespFile(answer), -1);
  EXPECT_EQ(Mgr().CreateRespFile(answer, "[PARAM] 1\n"), -1);
  EXPECT_EQ(Mgr().WaitRequest(answer), -1);
  EXPECT_FALSE(FileExists(Path("Cmd_Fmt.cmp")));
  EXPECT_EQ(Mgr().RequestCmd(nullptr, q), -1);
}

// Each file is first filled with longer text, so an exact match proves the old content is cut away
// rather than partly overwritten; respSub 0xFFFFFFFF leaves out the [RESPSUB] line, while any
// other value, 0 included, writes it.
TEST_F(SlaveAnswerTest, ResultFormByteForByte) {
  const struct {
    LK_CMD_TYPE type;
    int resp;
    unsigned long respSub;
    const char* file;
    const char* content;
  } cases[] = {
      {LK_CMD_FMT, 0, 0xFFFFFFFFUL, "Cmd_Fmt.cmp", "[CMD] Cmd_Fmt\n[RESP] 0\n"},
      {LK_CMD_FMT, 0, 5, "Cmd_Fmt.cmp", "[CMD] Cmd_Fmt\n[RESP] 0\n[RESPSUB] 5\n"},
      {LK_CMD_SEEK, -12, 0, "Cmd_Seek.cmp", "[CMD] Cmd_Seek\n[RESP] -12\n[RESPSUB] 0\n"},
      {LK_CMD_CHKSUM, 2147483647, 4294967294UL, "Cmd_ChkSum.cmp",
       "[CMD] Cmd_ChkSum\n[RESP] 2147483647\n[RESPSUB] 4294967294\n"},
      {LK_NOTIFY_REQQ7STAT, 1, 0xFFFFFFFFUL, "N_ReqQ7Stat.cmp", "[CMD] N_ReqQ7Stat\n[RESP] 1\n"},
  };
  CLinkIF link;
  for (const auto& c : cases) {
    WriteFile(Path(c.file), "an older and much longer answer that must not survive\n");
    ASSERT_EQ(link.SetResp(c.type, c.resp, c.respSub), 0);
    EXPECT_EQ(ReadFile(Path(c.file)), c.content);
  }
  // The two Cmd_Fmt rows give the info count of 2.
  EXPECT_EQ(LogCount(hostsim::kInfo, "CreateRespFile", "CreateRespFile(Cmd:Cmd_Fmt)"), 2);
}

// The text form writes the [CMD] line and then the given text byte for byte, with no [RESP] line.
TEST_F(SlaveAnswerTest, TextFormCarriesTheTextAsItStands) {
  CLinkIF link;
  ASSERT_EQ(link.SetResp(LK_CMD_SEEK, std::string("[PARAM] 3\n[SEEKINFO] 900 120\n")), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Seek.cmp")), "[CMD] Cmd_Seek\n[PARAM] 3\n[SEEKINFO] 900 120\n");
  EXPECT_EQ(LogCount(hostsim::kTrace, "CreateRespFile", "CreateRespFile(Cmd:Cmd_Seek)"), 1);

  // A text with no final newline stays that way, which shows nothing is appended.
  ASSERT_EQ(link.SetResp(LK_CMD_Q7INF, std::string("no line end")), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Q7Inf.cmp")), "[CMD] Cmd_Q7Inf\nno line end");
  // The card information answer is logged once more at info level.
  EXPECT_EQ(LogCount(hostsim::kTrace, "CreateRespFile", "CreateRespFile(Cmd:Cmd_Q7Inf)"), 1);
  EXPECT_EQ(LogCount(hostsim::kInfo, "CreateRespFile", "CreateRespFile(Cmd:Cmd_Q7Inf)"), 1);
}

// For each of the two types the request is first queued, and then answering it must empty the
// queue through DeleteCmdQueue, which logs the erase once.
TEST_F(SlaveAnswerTest, AnsweringADeleteOrSalvageRemovesItsRequest) {
  for (LK_CMD_TYPE type : {LK_CMD_DEL, LK_CMD_SVG}) {
    LinkQueue q = Queue(type);
    std::string name = Mgr().GetCmdName(q);
    ASSERT_EQ(Arrive("[CMD] " + name + "\n", q), 0);
    ASSERT_EQ(QueueSize(), 1u);
    CLinkIF link;
    ASSERT_EQ(link.SetResp(type, 0, 0xFFFFFFFFUL), 0);
    EXPECT_EQ(QueueSize(), 0u);
    EXPECT_EQ(LogCount(hostsim::kTrace, "DeleteCmdQueue", "Erase Queue(" + name + ")"), 1);
  }
  // Other answers leave queued requests alone.
  LinkQueue q = Queue(LK_CMD_NONE);
  // A queued card status request is still there after its own answer is written.
  ASSERT_EQ(Arrive("[CMD] Cmd_Q7Stat\n", q), 0);
  ASSERT_EQ(CLinkIF().SetResp(LK_CMD_Q7STAT, 0, 0xFFFFFFFFUL), 0);
  EXPECT_EQ(QueueSize(), 1u);
}

// A type value with no command name gets no file from either CreateRespFile overload, and -1 is
// refused the same way.
TEST_F(SlaveAnswerTest, UnknownTypeHasNoCompletionFile) {
  LinkQueue q = Queue(static_cast<LK_CMD_TYPE>(21));
  EXPECT_EQ(Mgr().CreateRespFile(q), -1);
  q.type = static_cast<LK_CMD_TYPE>(-1);
  EXPECT_EQ(Mgr().CreateRespFile(q, "x"), -1);
}

}  // namespace
}  // namespace camlink_test
