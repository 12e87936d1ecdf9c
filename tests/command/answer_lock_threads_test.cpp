// A completion file that the host's transport is carrying under a shared
// lock while the slave answers the same command again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "camlink/link_if.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// True once the kernel lists a lock request that waits on the file of
// `inode` ("->" in /proc/locks); false after two seconds without one.
bool LockRequestWaitsOn(ino_t inode) {
  const std::string onInode = ":" + std::to_string(inode) + " ";
  for (int tries = 0; tries < 2000; ++tries) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      if (line.find("->") != std::string::npos && line.find(onInode) != std::string::npos) {
        return true;
      }
    }
    struct timespec ms = {0, 1000000L};
    nanosleep(&ms, nullptr);
  }
  return false;
}

std::string ReadWhole(int fd) {
  std::string content;
  char buffer[256];
  off_t at = 0;
  ssize_t n;
  while ((n = pread(fd, buffer, sizeof buffer, at)) > 0) {
    content.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return content;
}

class AnswerLockThreads : public LinkTest {};

TEST_F(AnswerLockThreads, AnAnswerUnderASharedLockStaysWholeUntilTheLockIsFreed) {
  BecomeSlave3D();
  const std::string path = Path("Cmd_Fmt.cmp");
  const std::string carried = "[CMD] Cmd_Fmt\n[RESP] 7\n[RESPSUB] 123456\n";
  WriteFile(path, carried);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);

  int result = 1;  // read after the join
  std::thread answering([&] { result = CLinkIF().SetResp(LK_CMD_FMT, 0, 0xFFFFFFFFUL); });
  // The answer waits for the lock, and the carried file is as it was, byte
  // for byte.
  EXPECT_TRUE(LockRequestWaitsOn(st.st_ino));
  EXPECT_EQ(ReadWhole(fd), carried);
  flock(fd, LOCK_UN);
  close(fd);
  answering.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(path), "[CMD] Cmd_Fmt\n[RESP] 0\n");
}

}  // namespace
}  // namespace camlink_test
