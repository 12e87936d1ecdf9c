// The slave's drives as the 3D master sees them.

#include <gtest/gtest.h>

#include <string>

#include "camlink/link_if.h"
#include "camlink/lk_functions.h"
#include "card/slave_drive.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

TEST(SlaveDrivePathTest, SlotOfAPathUnderTheSlaveMounts) {
  struct Case {
    const char* path;
    int slot;
  };
  const Case cases[] = {
      {"/mnt/exthdda", 0},
      {"/mnt/exthddb/CLIP/A001.MXF", 1},
      {"/mnt/exthddc", 2},            // another letter gives another number
      {"/mnt/exthdd", 2},             // the prefix without a letter
      {"x/mnt/exthdd", 'd' - 'a'},    // the letter's place counts from the path's start
      {"/mnt/exthdd\xff", -1 - 'a'},   // a signed character
      {"/media/card", 2},
      {"", 2},
  };
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  ASSERT_NE(mgr, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(mgr->GetExtSlotNoFromPath(c.path), c.slot) << c.path;
  }
}

TEST(SlaveDrivePathTest, MountPathsAndMediaIdentifiers) {
  CLinkIF link;
  EXPECT_EQ(link.GetSlaveMountPath(0), "/mnt/exthdda");
  EXPECT_EQ(link.GetSlaveMountPath(1), "/mnt/exthddb");
  EXPECT_EQ(link.GetSlaveMediaId(0), "SLAVESPD$a");
  EXPECT_EQ(link.GetSlaveMediaId(1), "SLAVESPD$b");
  // No range check: the letter is taken modulo 256.
  EXPECT_EQ(link.GetSlaveMountPath(256 + 2), "/mnt/exthddc");
  EXPECT_EQ(link.GetSlaveMediaId(-1), "SLAVESPD$`");
}

// The device flush runs on files of the test's directory standing in for the
// slave's block devices.
class SlaveDriveSyncTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    m_prefix = Path("sd");
    camlink::SetSlaveDevicePrefixForTest(m_prefix.c_str());
  }
  void TearDown() override {
    camlink::SetSlaveDevicePrefixForTest(nullptr);
    LinkTest::TearDown();
  }
  void Attach(char letter) { WriteFile(m_prefix + letter + "1", ""); }

 private:
  std::string m_prefix;
};

TEST_F(SlaveDriveSyncTest, SingleDrivesAndUnknownDrives) {
  EXPECT_EQ(LkSyncSlaveDrive(0), 1);
  EXPECT_EQ(LkSyncSlaveDrive(1), 1);
  EXPECT_EQ(LkSyncSlaveDrive(5), 2);
  EXPECT_EQ(LkSyncSlaveDrive(-2), 2);
  Attach('a');
  EXPECT_EQ(LkSyncSlaveDrive(0), 0);
  EXPECT_EQ(LkSyncSlaveDrive(1), 1);
}

TEST_F(SlaveDriveSyncTest, BothDrivesShowEachFailureInItsOwnBit) {
  EXPECT_EQ(LkSyncSlaveDrive(-1), 3);
  Attach('b');
  EXPECT_EQ(LkSyncSlaveDrive(-1), 1);  // drive 0 missing
  Attach('a');
  EXPECT_EQ(LkSyncSlaveDrive(-1), 0);
}

TEST_F(SlaveDriveSyncTest, DriveZeroAloneLeavesBitOne) {
  Attach('a');
  EXPECT_EQ(LkSyncSlaveDrive(-1), 2);  // drive 1 missing
}

}  // namespace
}  // namespace camlink_test
