// A process of another user can neither stall nor fail an exchange: the
// files are the camera user's own, so it cannot open one to hold its lock.
// A transport that runs as another user is let in through the group named by
// LK_FILE_GROUP, and only that group. The other users are forked children
// that drop root for another uid and gid (the test needs root; CI runs so).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "support/file_locks.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

const uid_t kStranger = 65534;  // nobody
const gid_t kStrangerGroup = 65534;
const uid_t kTransport = 65533;
const gid_t kTransportGroup = 4321;

class OtherUserTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "another user's process needs root to be made";
    // The exchange directory itself is open to all, as /var/tmp is.
    ASSERT_EQ(chmod(Dir().c_str(), 01777), 0);
  }
};

// Two writers: a notification of the master and an answer of the slave.
struct Exchange {
  const char* file;
  std::function<int()> write;
};

class OtherUserWrites : public OtherUserTest, public ::testing::WithParamInterface<int> {
 protected:
  const Exchange& Case() {
    static const Exchange cases[] = {
        {"N_PBStat", [] { return CLinkMgr::GetInstance()->SetParamULong(LK_NOTIFY_PBSTAT, 7); }},
        {"Cmd_Fmt.cmp", [] { return CLinkIF().SetResp(LK_CMD_FMT, 0, LK_NO_RESPSUB); }},
    };
    return cases[GetParam()];
  }
  void Become() {
    if (GetParam() == 0) {
      BecomeSyncMaster();
    } else {
      BecomeSlave3D();
    }
  }
};

// A stranger cannot open the file, so it can hold no lock on it, and every
// write of it goes through.
TEST_P(OtherUserWrites, AStrangerCannotHoldTheFilesLock) {
  Become();
  ASSERT_EQ(Case().write(), 0);
  const std::string path = Path(Case().file);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  {
    LockHolder stranger(path, LOCK_SH, kStranger, kStrangerGroup);
    EXPECT_FALSE(stranger.ok()) << "a stranger holds the lock of " << path;
    LockPauses pauses;
    EXPECT_EQ(Case().write(), 0);
    EXPECT_EQ(pauses.Count(), 0);
  }
}

// With LK_FILE_GROUP the transport's group can open the file, read it and
// write it in place; a stranger still cannot.
TEST_P(OtherUserWrites, TheNamedGroupIsLetInAndNoOneElse) {
  setenv("LK_FILE_GROUP", std::to_string(kTransportGroup).c_str(), 1);
  Become();
  ASSERT_EQ(Case().write(), 0);
  const std::string path = Path(Case().file);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_gid, kTransportGroup);
  {
    LockHolder transport(path, LOCK_SH, kTransport, kTransportGroup);
    EXPECT_TRUE(transport.ok()) << transport.why();
  }
  {
    LockHolder stranger(path, LOCK_SH, kStranger, kStrangerGroup);
    EXPECT_FALSE(stranger.ok());
  }
  EXPECT_EQ(Case().write(), 0);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, OtherUserWrites, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return std::string(param.param == 0 ? "Notification" : "Answer");
                         });

// A file the camera wrote before, with a mode that let others in (an older
// library made files 0644), is the camera's own again at its next write.
TEST_F(OtherUserTest, AnOpenFileOfTheCameraIsClosedToOthersAtItsNextWrite) {
  BecomeSyncMaster();
  const std::string path = Path("N_PBStat");
  WriteFile(path, "[CMD] N_PBStat\n[PARAM] 1\n");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(Mgr().SetParamULong(LK_NOTIFY_PBSTAT, 2), 0);
  LockHolder stranger(path, LOCK_SH, kStranger, kStrangerGroup);
  EXPECT_FALSE(stranger.ok());
}

}  // namespace
}  // namespace camlink_test
