// How the library writes exchanged files: never through a planted symbolic
// link, for the camera's own user, and never reporting a failed write as
// success.

#include <errno.h>
#include <grp.h>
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
// whatever the umask (0 too). The group may be named or numbered.
TEST_F(FileWriterTest, FilesAreTheCameraUsersOwnOrSharedWithTheNamedGroup) {
  // As root any group can be given; otherwise only one of the user's own.
  const gid_t other = geteuid() == 0 ? 4321 : getegid();
  const std::string otherText = std::to_string(other);
  const gid_t own = getegid();
  struct group* ownEntry = getgrgid(own);
  const std::string ownName = ownEntry != nullptr ? ownEntry->gr_name : std::to_string(own);
  struct Case {
    const char* what;
    const char* group;  // LK_FILE_GROUP, null: unset
    bool existing;      // the file is there already, 0644
    mode_t mask;
    mode_t mode;
    const gid_t* gid;  // the file's group, null: not checked
  } cases[] = {
      {"new, no group", nullptr, false, 022, 0600, nullptr},
      {"existing 0644, no group", nullptr, true, 022, 0600, nullptr},
      {"new, empty group", "", false, 022, 0600, nullptr},
      {"new, no group, umask 0", nullptr, false, 0, 0600, nullptr},
      {"new, group by number", otherText.c_str(), false, 022, 0660, &other},
      {"existing 0644, group by number", otherText.c_str(), true, 022, 0660, &other},
      {"new, group by name, umask 0", ownName.c_str(), false, 0, 0660, &own},
  };
  mode_t oldMask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    umask(c.mask);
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
    if (c.gid != nullptr) {
      EXPECT_EQ(st.st_gid, *c.gid);
    }
  }
  umask(oldMask);
  // A group that does not exist is an open error, never a file others share:
  // a number that no group id can hold is not cut down to one (4294967296
  // would be the superuser's group 0, 4294967295 the "no change" id that
  // leaves the file in whatever group it had).
  for (const char* group : {"no-such-group-of-camlink", "-1", "4294967295", "4294967296",
                            "99999999999999999999", "12x"}) {
    SCOPED_TRACE(group);
    setenv("LK_FILE_GROUP", group, 1);
    camlink::FileWriter writer;
    EXPECT_FALSE(writer.Open(Path("unknown")));
    EXPECT_EQ(writer.error(), EINVAL);
    EXPECT_FALSE(FileExists(Path("unknown")));
  }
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
