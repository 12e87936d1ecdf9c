// A whole command exchange in one process, switching roles between the
// master's and the slave's steps.

#include <gtest/gtest.h>

#include "camlink/link_if.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class RoundTripTest : public LinkTest {};

// One process holds one command queue, so the round trip uses a command that
// the slave leaves to its host instead of queuing it.
TEST_F(RoundTripTest, FormatCommandTravelsToSlaveAndItsAnswerEndsTheMastersWait) {
  BecomeMaster3D();
  LinkQueue master = Queue(LK_CMD_FMT);
  master.resp = 55;
  ASSERT_EQ(Mgr().SetCmdQueue(master, "[PARAM] 1"), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Fmt")), "[CMD] Cmd_Fmt\n[PARAM] 1\n");
  EXPECT_EQ(master.timeout, 60);
  EXPECT_EQ(master.respSub, 0xFFFFFFFFUL);

  BecomeSlave3D();
  LinkQueue request = Queue(LK_CMD_NONE);
  std::string cmdPath = Path("Cmd_Fmt");
  ASSERT_EQ(Mgr().RequestCmd(&cmdPath[0], request), 0);
  EXPECT_EQ(request.type, LK_CMD_FMT);
  CLinkIF link;
  ASSERT_EQ(link.SetResp(LK_CMD_FMT, 7, 9), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Fmt.cmp")), "[CMD] Cmd_Fmt\n[RESP] 7\n[RESPSUB] 9\n");

  BecomeMaster3D();
  LinkQueue answer = Queue(LK_CMD_NONE);
  std::string respPath = Path("Cmd_Fmt.cmp");
  ASSERT_EQ(Mgr().RespCmd(&respPath[0], answer, 0), 0);
  EXPECT_EQ(answer.type, LK_CMD_FMT);
  EXPECT_EQ(LogCount(hostsim::kInfo, "RespCmdQueue", "Resp Cmd_Fmt 7"), 1);
  ASSERT_EQ(Mgr().WaitCmdQueue(master), 0);
  EXPECT_EQ(master.resp, 7);
  EXPECT_EQ(master.respSub, 9UL);
  EXPECT_EQ(master.error, 0);
  EXPECT_EQ(LogCount(hostsim::kTrace, "WaitCmdQueue", "Erase Queue(Cmd_Fmt)"), 1);
  EXPECT_EQ(Mgr().WaitCmdQueue(master), -1);  // the queue is empty again
}

}  // namespace
}  // namespace camlink_test
