// How the library writes exchanged files: never through a planted symbolic
// link, for the camera's own user, and never reporting a failed write as
// success.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camlink/link_if.h"
#include "command/file_writer.h"
#include "link/link_mgr_access.h"
#include "support/full_disk.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class FileWriterTest : public LinkTest {};

TEST_F(FileWriterTest, PlantedSymbolicLinkIsNotFollowed) {
  BecomeMaster3D();
  std::string target = Path("target");
  WriteFile(target, "precious\n");
  ASSERT_EQ(symlink(target.c_str(), Path("Cmd_Fmt").c_str()), 0);
  LinkQueue q = Queue(LK_CMD_FMT);
  EXPECT_EQ(Mgr().SetCmdQueue(q, ""), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetCmdQueue", Path("Cmd_Fmt") + " open err"), 1);
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);

  BecomeSlave3D();
  ASSERT_EQ(symlink(target.c_str(), Path("Cmd_Fmt.cmp").c_str()), 0);
  EXPECT_EQ(CLinkIF().SetResp(LK_CMD_FMT, 0, 0xFFFFFFFFUL), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "CreateRespFile", Path("Cmd_Fmt.cmp") + " open err"), 1);
  EXPECT_EQ(ReadFile(target), "precious\n");
}

// Files are the camera user's own: a process that could open one could hold
// its lock. A group named by LK_FILE_GROUP is let in; the mode and group are
// given to a new file and to an existing file of the camera's user alike,
// whatever the umask.
TEST_F(FileWriterTest, FilesAreTheCameraUsersOwnOrSharedWithTheNamedGroup) {
  // As root any group can be given; otherwise only one of the user's own.
  const gid_t other = geteuid() == 0 ? 4321 : getegid();
  const std::string otherText = std::to_string(other);
  struct Case {
    const char* what;
    const char* group;  // LK_FILE_GROUP, null: unset
    bool existing;      // the file is there already, 0644
    mode_t mode;
    bool shared;  // the file's group is `other`
  } cases[] = {
      {"new, no group", nullptr, false, 0600, false},
      {"existing 0644, no group", nullptr, true, 0600, false},
      {"new, empty group", "", false, 0600, false},
      {"new, group by number", otherText.c_str(), false, 0660, true},
      {"existing 0644, group by number", otherText.c_str(), true, 0660, true},
  };
  mode_t oldMask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path(std::string("f") + std::to_string(&c - cases));
    if (c.existing) {
      WriteFile(path, "old\n");
      ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    }
    if (c.group != nullptr) {
      setenv("LK_FILE_GROUP", c.group, 1);
    } else {
      unsetenv("LK_FILE_GROUP");
    }
    camlink::FileWriter writer;
    ASSERT_TRUE(writer.Open(path)) << writer.ErrorText();
    ASSERT_TRUE(writer.WriteAndClose("x"));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    if (c.shared) {
      EXPECT_EQ(st.st_gid, other);
    }
  }
  umask(oldMask);
  // A group that does not exist is an open error, never a file others share.
  setenv("LK_FILE_GROUP", "no-such-group-of-camlink", 1);
  camlink::FileWriter writer;
  EXPECT_FALSE(writer.Open(Path("unknown")));
  EXPECT_FALSE(FileExists(Path("unknown")));
  unsetenv("LK_FILE_GROUP");
}

TEST_F(FileWriterTest, FullDiskIsAFailureForEveryCommandLinkWriter) {
  BecomeMaster3D();
  {
    FullDisk full(4);
    LinkQueue q = Queue(LK_CMD_FMT);
    EXPECT_EQ(Mgr().SetCmdQueue(q, "[PARAM] 1"), -1);
    LinkQueue file = Queue(LK_CMD_SHOTINF);
    EXPECT_EQ(Mgr().CreateCmdFile(file, "[PARAM] 1"), -1);
  }
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);  // nothing was queued
  EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]SetCmdQueue write err(Size:24 "), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "CreateCmdFile", "Create CmdFile Err"), 1);

  BecomeSlave3D();
  WriteFile(Path("Cmd_Del"), "[CMD] Cmd_Del\n");
  std::string path = Path("Cmd_Del");
  LinkQueue request = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RequestCmd(&path[0], request), 0);
  {
    FullDisk full(4);
    EXPECT_EQ(CLinkIF().SetResp(LK_CMD_DEL, 0, 0xFFFFFFFFUL), -1);
  }
  EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]CreateRespFile write err(Size:23 "), 1);
  // The request whose answer was not written stays queued, to be answered
  // again.
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 1u);
}

TEST_F(FileWriterTest, MissingDirectoryIsAnOpenError) {
  setenv("LK_FILE_DIR", (Dir() + "/no/such/dir").c_str(), 1);
  BecomeSlave3D();
  EXPECT_EQ(CLinkIF().SetResp(LK_CMD_FMT, 0, 0), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining("Cmd_Fmt.cmp open err"), 1);
}

}  // namespace
}  // namespace camlink_test
