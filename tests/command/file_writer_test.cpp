// How the library writes exchanged files: never through a planted symbolic
// link, with mode 0644, and never reporting a failed write as success.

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

TEST_F(FileWriterTest, NewFilesAreCreatedWithMode0644) {
  mode_t old = umask(0);
  camlink::FileWriter writer;
  ASSERT_TRUE(writer.Open(Path("plain")));
  ASSERT_TRUE(writer.WriteAndClose("x"));
  camlink::FileWriter answer;
  ASSERT_TRUE(answer.Open(Path("answer")));
  ASSERT_TRUE(answer.LockExclusive());
  ASSERT_TRUE(answer.WriteAndClose("y"));
  umask(old);
  for (const char* name : {"plain", "answer"}) {
    struct stat st;
    ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
  }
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
  // The answered request leaves the queue all the same.
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);
}

TEST_F(FileWriterTest, MissingDirectoryIsAnOpenError) {
  setenv("LK_FILE_DIR", (Dir() + "/no/such/dir").c_str(), 1);
  BecomeSlave3D();
  EXPECT_EQ(CLinkIF().SetResp(LK_CMD_FMT, 0, 0), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining("Cmd_Fmt.cmp open err"), 1);
}

}  // namespace
}  // namespace camlink_test
