// The machine role read from "MODE3D", "MODESYNC" and "MODELL", and the
// facade's role queries.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "camlink/link_if.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class RoleTest : public LinkTest {};

struct RoleCase {
  const char* mode3d;    // null: variable absent
  const char* modesync;  // null: variable absent
  bool is3D, isSyncPb, isMaster, isSlave, isSyncPbMaster, isSyncPbSlave;
  int totalSlots;
};

TEST_F(RoleTest, RoleComesFromTheEnvironmentAndA3DRoleWins) {
  const RoleCase cases[] = {
      // 3D master; "MODESYNC" is not consulted.
      {"1", "2", true, false, true, false, false, false, 4},
      {"2", nullptr, true, false, false, true, false, false, 2},
      // "MODE3D" gives no role: "MODESYNC" decides.
      {"3", "1", false, true, false, false, true, false, 2},
      {nullptr, "2", false, true, false, false, false, true, 2},
      // Base-10 prefix: digits stop at the first other character, leading
      // blanks and a sign are allowed, no digits is 0.
      {"1x", nullptr, true, false, true, false, false, false, 4},
      {" 2", nullptr, true, false, false, true, false, false, 2},
      {"+1", nullptr, true, false, true, false, false, false, 4},
      {"", "1", false, true, false, false, true, false, 2},
      {"x1", "2", false, true, false, false, false, true, 2},
      // Values that give no role at all.
      {"0", "0", false, false, false, false, false, false, 2},
      {"-1", "3", false, false, false, false, false, false, 2},
      {nullptr, nullptr, false, false, false, false, false, false, 2},
      // A value past 32 bits is clamped as the camera's long is, never
      // wrapped onto a role.
      {"4294967297", "4294967298", false, false, false, false, false, false, 2},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(std::string("MODE3D=") + (c.mode3d ? c.mode3d : "(absent)") +
                 " MODESYNC=" + (c.modesync ? c.modesync : "(absent)"));
    SetRole(c.mode3d, c.modesync);
    CLinkIF link;
    EXPECT_EQ(link.Is3DMode(), c.is3D);
    EXPECT_EQ(link.IsSyncPbMode(), c.isSyncPb);
    EXPECT_EQ(link.IsMaster(), c.isMaster);
    EXPECT_EQ(link.IsSlave(), c.isSlave);
    EXPECT_EQ(link.IsSyncPbMaster(), c.isSyncPbMaster);
    EXPECT_EQ(link.IsSyncPbSlave(), c.isSyncPbSlave);
    EXPECT_EQ(CLinkMgr::GetTotalSlotNum(), c.totalSlots);
  }
}

TEST_F(RoleTest, NoRoleUntilTheHostAsksForIt) {
  setenv("MODE3D", "1", 1);
  CLinkIF link;
  EXPECT_FALSE(link.Is3DMode());
  EXPECT_FALSE(link.IsMaster());
  EXPECT_FALSE(link.IsSyncPbMode());
  EXPECT_EQ(CLinkMgr::GetTotalSlotNum(), 2);
  LinkQueue q = Queue(LK_CMD_FMT);
  EXPECT_EQ(link.SetCmdQueue(q), -1);  // role-gated operations refuse
  EXPECT_FALSE(FileExists(Path("Cmd_Fmt")));
}

TEST_F(RoleTest, ReadingTheEnvironmentAgainTakesTheNewRole) {
  BecomeMaster3D();
  CLinkIF link;
  EXPECT_TRUE(link.IsMaster());
  BecomeSyncSlave();
  EXPECT_FALSE(link.IsMaster());
  EXPECT_TRUE(link.IsSyncPbSlave());
}

TEST_F(RoleTest, LLModeIsThePresenceOfItsVariable) {
  CLinkIF link;
  setenv("MODELL", "", 1);
  Mgr().SetMachineIdFromEnv();
  EXPECT_TRUE(link.IsLLMode());
  setenv("MODELL", "0", 1);
  Mgr().SetMachineIdFromEnv();
  EXPECT_TRUE(link.IsLLMode());
  unsetenv("MODELL");
  Mgr().SetMachineIdFromEnv();
  EXPECT_FALSE(link.IsLLMode());
}

TEST_F(RoleTest, HostWordsAreStoredAndReadBack) {
  CLinkIF link;
  CLinkIF other;  // every facade reaches the one manager
  EXPECT_EQ(link.GetQ7Stat(), 0UL);
  EXPECT_FALSE(link.IsSyncPosBusy());
  link.SetQ7Stat(0x89ABCDEFUL);
  link.SetSyncPosBusy(true);
  EXPECT_EQ(other.GetQ7Stat(), 0x89ABCDEFUL);
  EXPECT_TRUE(other.IsSyncPosBusy());
  EXPECT_TRUE(Mgr().IsSyncPosBusy());
}

}  // namespace
}  // namespace camlink_test
