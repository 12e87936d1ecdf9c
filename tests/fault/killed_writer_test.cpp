// Writers that end before their file is whole, on real kernel objects: a
// writer process killed in the middle of its write (the kernel's own SIGXFSZ
// at a file size limit, whose default action ends the process between two
// writes), and a file system that fills up in the middle of a write (a small
// tmpfs mounted in a private mount namespace).

#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "camlink/link_if.h"
#include "link/link_mgr_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class KilledWriterTest : public LinkTest {
 protected:
  int AnswerKilledAt(rlim_t limit);
  int AnswerOnAFullTmpfs();
};

// Forks a slave that answers Cmd_Fmt with -12 and is killed once `limit`
// bytes of the answer are on disk. Returns how the child ended.
int KilledWriterTest::AnswerKilledAt(rlim_t limit) {
  pid_t pid = fork();
  if (pid == 0) {
    BecomeSlave3D();
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    CLinkIF().SetResp(LK_CMD_FMT, -12, 0xFFFFFFFFUL);
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The slave is killed with "[CMD] Cmd_Fmt\n[RESP] -1" of its answer on disk,
// and its lock goes with it. The master must not take the cut answer for
// the result -1.
TEST_F(KilledWriterTest, ACutAnswerOfAKilledSlaveIsNotAResult) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(q, ""), 0);
  const std::string path = Path("Cmd_Fmt.cmp");
  const std::string cut = "[CMD] Cmd_Fmt\n[RESP] -1";

  int status = AnswerKilledAt(cut.size());
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  ASSERT_EQ(ReadFile(path), cut);

  std::string cmp = path;
  LinkQueue answer = Queue(LK_CMD_NONE);
  int read = Mgr().RespCmd(&cmp[0], answer, 0);
  LinkQueue waited = Queue(LK_CMD_FMT);
  int marked = read == 0 ? Mgr().WaitCmdQueue(waited) : -1;
  EXPECT_EQ(read, -1);
  EXPECT_EQ(marked, -1) << "resp " << waited.resp;
  EXPECT_EQ(LogCount(hostsim::kError, "RespCmd", path + " cut short: [RESP] -1"), 1);

  // The slave's next answer, whole, is taken.
  WriteFile(path, "[CMD] Cmd_Fmt\n[RESP] -12\n");
  ASSERT_EQ(Mgr().RespCmd(&cmp[0], answer, 0), 0);
  ASSERT_EQ(Mgr().WaitCmdQueue(waited), 0);
  EXPECT_EQ(waited.resp, -12);
}

// What the child of AnswerOnAFullTmpfs saw, one bit each.
enum FullDiskSeen {
  kRefused = 1,      // the answer reported -1
  kLeftEmpty = 2,    // the file holds nothing
  kCauseLogged = 4,  // the log names the full disk
  kNoMount = 64,     // no private tmpfs could be had
};

// In a child with its own mount namespace: a one-page tmpfs over the exchange
// directory, and a slave answer of two pages.
int KilledWriterTest::AnswerOnAFullTmpfs() {
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("camlink-full", Dir().c_str(), "tmpfs", 0, "size=4k,mode=0700") != 0) {
      _exit(kNoMount);
    }
    BecomeSlave3D();
    LinkQueue q = Queue(LK_CMD_SHOTINF);
    int seen = 0;
    if (Mgr().CreateRespFile(q, std::string(8192, 'x') + "\n") == -1) seen |= kRefused;
    if (FileExists(Path("Cmd_ShotInf.cmp")) && ReadFile(Path("Cmd_ShotInf.cmp")).empty()) {
      seen |= kLeftEmpty;
    }
    if (hostsim::SimLog::CountContaining("Cmd_ShotInf.cmp not written: No space left on device") ==
        1) {
      seen |= kCauseLogged;
    }
    _exit(seen);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The disk fills up half way through an answer: the write fails, says why,
// and leaves no part of the answer to be read as the whole.
TEST_F(KilledWriterTest, AnAnswerThatFillsTheDiskLeavesNothingOfItself) {
  if (geteuid() != 0) GTEST_SKIP() << "a private mount namespace needs root";
  int seen = AnswerOnAFullTmpfs();
  if (seen == kNoMount) GTEST_SKIP() << "no private tmpfs here";
  EXPECT_EQ(seen, kRefused | kLeftEmpty | kCauseLogged);
}

}  // namespace
}  // namespace camlink_test
