// The facade when the manager could not be created for lack of memory: every
// forwarding member gives its neutral result, and a later call succeeds.

#include <gtest/gtest.h>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "failing_new.h"
#include "link/link_mgr_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class FacadeNullTest : public LinkTest {
 protected:
  // A facade built while memory has run out.
  CLinkIF NullFacade() {
    LinkMgrAccess::Reset();
    FailingAllocations failing;
    CLinkIF link;
    EXPECT_EQ(CLinkMgr::GetInstance(), nullptr);
    return link;
  }
};

TEST_F(FacadeNullTest, ManagerIsNullWhileMemoryIsOutAndIsBuiltOnALaterCall) {
  CLinkIF link = NullFacade();
  EXPECT_FALSE(link.Is3DMode());
  {
    FailingAllocations failing;
    EXPECT_EQ(CLinkMgr::GetTotalSlotNum(), 0);
  }
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(CLinkMgr::GetInstance(), mgr);
  EXPECT_TRUE(hostsim::SimLog::Lines().empty());  // nothing is logged
}

TEST_F(FacadeNullTest, EveryForwardingMemberGivesItsNeutralResult) {
  setenv("MODE3D", "1", 1);
  CLinkIF link = NullFacade();
  ASSERT_NE(CLinkMgr::GetInstance(), nullptr);  // the manager exists by now...
  CLinkMgr::GetInstance()->SetMachineIdFromEnv();

  // ...but the facade built meanwhile keeps its null pointer.
  EXPECT_FALSE(link.Is3DMode());
  EXPECT_FALSE(link.IsSyncPbMode());
  EXPECT_FALSE(link.IsMaster());
  EXPECT_FALSE(link.IsSlave());
  EXPECT_FALSE(link.IsSyncPbMaster());
  EXPECT_FALSE(link.IsSyncPbSlave());
  EXPECT_FALSE(link.IsLLMode());
  link.SetQ7Stat(5);
  EXPECT_EQ(link.GetQ7Stat(), 0UL);
  EXPECT_EQ(CLinkIF().GetQ7Stat(), 0UL);  // nothing reached the manager
  link.SetSyncPosBusy(true);
  EXPECT_FALSE(link.IsSyncPosBusy());
  EXPECT_FALSE(CLinkIF().IsSyncPosBusy());
  LinkQueue q = Queue(LK_CMD_FMT);
  EXPECT_EQ(link.SetCmdQueue(q), -1);
  EXPECT_EQ(link.WaitCmdQueue(q), -1);
  EXPECT_EQ(link.DeleteCmdQueue(q), -1);
  EXPECT_EQ(link.CreateRespFile(q), -1);
  EXPECT_EQ(link.SetResp(LK_CMD_FMT, 0, 0), -1);
  EXPECT_EQ(link.SetResp(LK_CMD_FMT, std::string("[PARAM] 1\n")), -1);
  EXPECT_FALSE(FileExists(Path("Cmd_Fmt")));
  EXPECT_FALSE(FileExists(Path("Cmd_Fmt.cmp")));
}

}  // namespace
}  // namespace camlink_test
