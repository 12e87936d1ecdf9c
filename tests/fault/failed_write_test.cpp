// A write that fails leaves the exchange as it was before the call, so that
// nothing is lost: the sequence the master awaits stays that of the command
// the slave has, and without a spare descriptor the file is not touched.

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "camlink/link_if.h"
#include "command/file_writer.h"
#include "support/full_disk.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

int CloseFailing(int fd) {
  close(fd);
  errno = EIO;
  return -1;
}

class FailedWriteTest : public LinkTest {};

// With the seal on, the master's "Cmd_Fmt" has reached the slave and been
// answered. A later write of the same command that fails (a full disk, a
// close that reports a delayed error) or a second queueing that is refused
// leaves the awaited sequence as it was: the slave's answer still ends the
// master's wait.
TEST_F(FailedWriteTest, AFailedCommandWriteKeepsTheAwaitedSequence) {
  struct Case {
    const char* what;
    std::function<int(CLinkMgr&)> fail;
  } cases[] = {
      {"a full disk",
       [](CLinkMgr& mgr) {
         FullDisk full(4);
         LinkQueue q = Queue(LK_CMD_FMT);
         return mgr.CreateCmdFile(q, "[PARAM] 2");
       }},
      {"a failing close",
       [](CLinkMgr& mgr) {
         camlink::SetFileCloseForTest(CloseFailing);
         LinkQueue q = Queue(LK_CMD_FMT);
         int result = mgr.CreateCmdFile(q, "[PARAM] 2");
         camlink::SetFileCloseForTest(nullptr);
         return result;
       }},
      {"a refused second command",
       [](CLinkMgr& mgr) {
         LinkQueue q = Queue(LK_CMD_FMT);
         return mgr.SetCmdQueue(q, "[PARAM] 2");
       }},
  };
  setenv("LK_SEAL", "1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BecomeMaster3D();
    LinkQueue command = Queue(LK_CMD_FMT);
    ASSERT_EQ(Mgr().SetCmdQueue(command, "[PARAM] 1"), 0);
    const std::string sent = ReadFile(Path("Cmd_Fmt"));
    BecomeSlave3D();
    std::string path = Path("Cmd_Fmt");
    LinkQueue request = Queue(LK_CMD_NONE);
    ASSERT_EQ(Mgr().RequestCmd(&path[0], request), 0);
    ASSERT_EQ(CLinkIF().SetResp(LK_CMD_FMT, 3, LK_NO_RESPSUB), 0);

    BecomeMaster3D();
    EXPECT_EQ(c.fail(Mgr()), -1);
    std::string answerPath = Path("Cmd_Fmt.cmp");
    LinkQueue answer = Queue(LK_CMD_NONE);
    int marked = Mgr().RespCmd(&answerPath[0], answer, 0);
    EXPECT_EQ(marked, 0) << "the slave's answer was refused";
    LinkQueue wait = Queue(LK_CMD_FMT);
    if (marked == 0) {  // otherwise the wait would run its whole minute
      EXPECT_EQ(Mgr().WaitCmdQueue(wait), 0);
      EXPECT_EQ(wait.resp, 3);
    }
    Mgr().DeleteCmdQueue(wait);
  }
}

// The spare descriptor, which lets a failed close still empty the file, is
// had before the file is touched. In a child process whose descriptors have
// all been taken (RLIMIT_NOFILE), with a close that would fail, the write
// fails with EMFILE and the file keeps its old content whole: neither the new
// content nor an empty file is left behind a reported failure.
TEST_F(FailedWriteTest, WithoutASpareDescriptorTheFileIsLeftAsItWas) {
  const std::string path = Path("N_PBStat");
  const std::string old = "[CMD] N_PBStat\n[PARAM] 1\n";
  WriteFile(path, old);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    camlink::FileWriter writer;
    if (!writer.Open(path)) _exit(2);
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    std::vector<int> taken;
    for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
    if (errno != EMFILE) _exit(4);
    camlink::SetFileCloseForTest(CloseFailing);
    bool written = writer.WriteAndClose("[CMD] N_PBStat\n[PARAM] 2\n");
    camlink::SetFileCloseForTest(nullptr);
    if (written) _exit(5);
    if (writer.error() != EMFILE) _exit(6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2 open, 3 rlimit, 4 dup, 5 reported written, 6 errno";
  EXPECT_EQ(ReadFile(path), old);
}

}  // namespace
}  // namespace camlink_test
