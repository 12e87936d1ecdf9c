// The strict line reader of command and completion files, seen through the
// slave's intake (RequestCmd) and the master's (RespCmd).

#include <gtest/gtest.h>

#include "support/link_test.h"

namespace camlink_test {
namespace {

class StrictReaderTest : public LinkTest {
 protected:
  // Has the slave read `content` as an arrived command file.
  LinkQueue SlaveReads(const std::string& content, int* result = nullptr) {
    BecomeSlave3D();
    WriteFile(Path("arrived"), content);
    std::string path = Path("arrived");
    LinkQueue q = Queue(LK_CMD_NONE);
    q.error = 77;
    q.timeout = 33;
    int rc = Mgr().RequestCmd(&path[0], q);
    if (result != nullptr) *result = rc;
    return q;
  }

  // The master's answer intake: `content` arrives as the completion file.
  int MasterTakes(const std::string& content) {
    std::string path = AnswerPath();
    WriteFile(path, content);
    LinkQueue answer = Queue(LK_CMD_NONE);
    return Mgr().RespCmd(&path[0], answer, 0);
  }
  std::string AnswerPath() const { return Path("answer.cmp"); }
};

TEST_F(StrictReaderTest, TagsAndValues) {
  const struct {
    const char* content;
    LK_CMD_TYPE type;
    int resp;
    unsigned long respSub;
  } cases[] = {
      {"[CMD] Cmd_Fmt\n", LK_CMD_FMT, 0, 0xFFFFFFFFUL},
      // An empty line ends the content.
      {"[CMD] Cmd_Del\n[RESP] 3\n\n[RESPSUB] 7\n", LK_CMD_DEL, 3, 0xFFFFFFFFUL},
      {"[CMD] Cmd_Fmt\n[RESP] 12 extra\n", LK_CMD_FMT, 12, 0xFFFFFFFFUL},
      {"[CMD] Cmd_Fmt\n[RESP] 4x\n", LK_CMD_FMT, 4, 0xFFFFFFFFUL},
      {"[CMD] Cmd_Fmt\n[RESP] x\n", LK_CMD_FMT, 0, 0xFFFFFFFFUL},
      {"[CMD] Cmd_Fmt\n[RESP] -5\n[RESPSUB] 8\n", LK_CMD_FMT, -5, 8},
      // Tabs and carriage returns separate words too; a last line without a
      // newline counts.
      {"[CMD]\tCmd_Fmt\r\n[RESPSUB] 6", LK_CMD_FMT, 0, 6},
      // Unknown tags are ignored; the last known value wins.
      {"[FOO] 1\n[RESP] 1\n[RESP] 2\n[CMD] Cmd_Fmt\n", LK_CMD_FMT, 2, 0xFFFFFFFFUL},
      // Tags and names compare exactly.
      {"[cmd] Cmd_Fmt\n[CMD] Cmd_Fmt\n[resp] 9\n", LK_CMD_FMT, 0, 0xFFFFFFFFUL},
      // The 32-bit camera's conversions: a signed value past 32 bits clamps,
      // an unsigned one saturates to all ones, a negative one wraps.
      {"[CMD] Cmd_Fmt\n[RESP] 3000000000\n[RESPSUB] 4294967296\n", LK_CMD_FMT, 2147483647,
       0xFFFFFFFFUL},
      {"[CMD] Cmd_Fmt\n[RESP] -3000000000\n[RESPSUB] -1\n", LK_CMD_FMT, -2147483647 - 1,
       0xFFFFFFFFUL},
      {"[CMD] Cmd_Fmt\n[RESPSUB] -2\n", LK_CMD_FMT, 0, 0xFFFFFFFEUL},
      {"[CMD] Cmd_Fmt\n[RESPSUB] 99999999999999999999999\n", LK_CMD_FMT, 0, 0xFFFFFFFFUL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    LinkQueue q = SlaveReads(c.content);
    EXPECT_EQ(q.type, c.type);
    EXPECT_EQ(q.resp, c.resp);
    EXPECT_EQ(q.respSub, c.respSub);
    EXPECT_EQ(q.error, 77);  // fields the reader does not own are kept
    EXPECT_EQ(q.timeout, 33);
  }
}

TEST_F(StrictReaderTest, LineWithOneWordIsLoggedAndSkipped) {
  LinkQueue q = SlaveReads("[CMD] Cmd_Fmt\n[RESP]\n[RESP] 5\n");
  EXPECT_EQ(q.resp, 5);
  EXPECT_EQ(LogCount(hostsim::kTrace, "RequestCmd", "Invalid line([RESP])"), 1);
}

TEST_F(StrictReaderTest, FileWithoutAKnownCommandIsRefused) {
  // A later "[CMD] none" names the type 0 as any other name names its own,
  // so it overrides the name before it.
  for (const char* content : {"[CMD] Cmd_Unknown\n", "", "\n[CMD] Cmd_Fmt\n", "[RESP] 1\n",
                              "[CMD] Cmd_Del\n[CMD] none\n"}) {
    int rc = 0;
    LinkQueue q = SlaveReads(content, &rc);
    EXPECT_EQ(rc, -1) << content;
    EXPECT_EQ(q.type, LK_CMD_NONE) << content;
  }
}

TEST_F(StrictReaderTest, MissingFileOrDirectoryIsAnOpenError) {
  BecomeSlave3D();
  for (std::string path : {Path("missing"), Dir()}) {
    LinkQueue q = Queue(LK_CMD_NONE);
    EXPECT_EQ(Mgr().RequestCmd(&path[0], q), -1);
    EXPECT_EQ(LogCount(hostsim::kError, "RequestCmd", path + " open err"), 1);
  }
}

TEST_F(StrictReaderTest, MasterReadsTheSameWayAndLogsUnderItsOwnName) {
  BecomeMaster3D();
  LinkQueue sent = Queue(LK_CMD_CHKSUM);
  ASSERT_EQ(Mgr().SetCmdQueue(sent, ""), 0);
  WriteFile(Path("Cmd_ChkSum.cmp"), "[CMD] Cmd_ChkSum\n[RESP]\n[RESP] 3000000000\n");
  std::string path = Path("Cmd_ChkSum.cmp");
  LinkQueue answer = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RespCmd(&path[0], answer, 0), 0);
  EXPECT_EQ(answer.resp, 2147483647);
  EXPECT_EQ(LogCount(hostsim::kTrace, "RespCmd", "Invalid line([RESP])"), 1);
  ASSERT_EQ(Mgr().WaitCmdQueue(sent), 0);
  EXPECT_EQ(sent.resp, 2147483647);
  EXPECT_EQ(sent.respSub, 0xFFFFFFFFUL);
}

// A completion file damaged on its way must not end the master's wait with a
// value the slave never wrote, above all not a failure read as success: such
// a file marks nothing, and the intact answer that follows is still taken.
TEST_F(StrictReaderTest, DamagedAnswerMarksNothing) {
  const struct {
    LK_CMD_TYPE type;
    const char* damaged;
    const char* log;  // level error: the path; level trace: the line
  } cases[] = {
      // "[RESP] -1" cut short or with its sign or digit changed.
      {LK_CMD_DEL, "[CMD] Cmd_Del\n[RESP] -", "Invalid line([RESP] -)"},
      {LK_CMD_DEL, "[CMD] Cmd_Del\n[RESP] -q1\n", "Invalid line([RESP] -q1)"},
      {LK_CMD_SVG, "[CMD] Cmd_Svg\n[RESP] a1\n", "Invalid line([RESP] a1)"},
      {LK_CMD_FMT, "[CMD] Cmd_Fmt\n[RESP] -1\n[RESPSUB] x\n", "Invalid line([RESPSUB] x)"},
      // The result line lost: cut, or its tag damaged.
      {LK_CMD_DEL, "[CMD] Cmd_Del\n", "No result"},
      {LK_CMD_DEL, "[CMD] Cmd_Del\n[RESP] ", "No result"},
      {LK_CMD_CHKCLIP, "[CMD] Cmd_ChkClip\n[RESQ] -1\n", "No result"},
      {LK_CMD_PL, "[CMD] Cmd_PL\n\n[RESP] -1\n", "No result"},
      // Neither a result nor the answer text of a command that may have one.
      {LK_CMD_SEEK, "[CMD] Cmd_Seek\n[RSP] -1\n", "No result"},
      {LK_CMD_SHOTINF, "[CMD] Cmd_ShotInf\n[PARAM] 5\n", "No result"},
  };
  BecomeMaster3D();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damaged);
    LinkQueue sent = Queue(c.type);
    ASSERT_EQ(Mgr().SetCmdQueue(sent, ""), 0);
    EXPECT_EQ(MasterTakes(c.damaged), -1);
    if (std::string(c.log) == "No result") {
      EXPECT_EQ(LogCount(hostsim::kError, "RespCmd", "No result(" + AnswerPath() + ")"), 1);
    } else {
      EXPECT_EQ(LogCount(hostsim::kTrace, "RespCmd", c.log), 1);
    }
    std::string name = CLinkUtil().GetCmdName(sent);
    ASSERT_EQ(MasterTakes("[CMD] " + name + "\n[RESP] -1\n"), 0);
    ASSERT_EQ(Mgr().WaitCmdQueue(sent), 0);
    EXPECT_EQ(sent.resp, -1);
    EXPECT_EQ(LogCount(hostsim::kInfo, "RespCmdQueue", "Resp " + name + " -1"), 1);
    hostsim::SimLog::Clear();
  }
}

// What a slave writes is still taken: signs and trailing text around digits,
// and text answers, which carry no result line.
TEST_F(StrictReaderTest, AnswersAWriterMakesAreTaken) {
  const struct {
    LK_CMD_TYPE type;
    const char* content;
    int resp;
  } cases[] = {
      {LK_CMD_FMT, "[CMD] Cmd_Fmt\n[RESP] +3\n", 3},
      {LK_CMD_FMT, "[CMD] Cmd_Fmt\n[RESP] -1x\n", -1},
      {LK_CMD_Q7STAT, "[CMD] Cmd_Q7Stat\n[PARAM] 0\n[CARDSTAT] 1 1 1 0 0 100 50 0\n", 0},
      {LK_CMD_Q7INF, "[CMD] Cmd_Q7Inf\n", 0},  // no card to tell of
      {LK_CMD_SHOTINF, "[CMD] Cmd_ShotInf\n[PARAM] 5\n[SHOTINFO] 1 2 3 4 300 3 33554556 0 2\n", 0},
      {LK_CMD_SEEK, "[CMD] Cmd_Seek\n[PARAM] 3\n[SEEKINFO] 900 120\n", 0},
      {LK_CMD_SHOTINF, "[CMD] Cmd_ShotInf\n[RESP] -1\n", -1},
  };
  BecomeMaster3D();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    LinkQueue sent = Queue(c.type);
    ASSERT_EQ(Mgr().SetCmdQueue(sent, ""), 0);
    ASSERT_EQ(MasterTakes(c.content), 0);
    ASSERT_EQ(Mgr().WaitCmdQueue(sent), 0);
    EXPECT_EQ(sent.resp, c.resp);
  }
}

}  // namespace
}  // namespace camlink_test
