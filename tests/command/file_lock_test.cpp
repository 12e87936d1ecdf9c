// The one writing discipline of every exchanged file, on real kernel objects:
// what a writer refuses to open, how two writers of one file take turns, and
// what a reader sees with and without a shared lock.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "command/file_writer.h"
#include "command/line_reader.h"
#include "support/file_locks.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class FileLockTest : public LinkTest {};

std::string ReadFrom(int fd, off_t at) {
  std::string content;
  char buffer[256];
  ssize_t n;
  while ((n = pread(fd, buffer, sizeof buffer, at)) > 0) {
    content.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return content;
}

// Nothing but a regular file is written: the open fails at once, and the
// object at the path is left as it was.
TEST_F(FileLockTest, AnythingButARegularFileIsRefusedAtOnce) {
  struct Case {
    const char* what;
    mode_t kind;
  } cases[] = {{"a FIFO", S_IFIFO}, {"a directory", S_IFDIR}, {"a character device", S_IFCHR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path(std::string("obj") + std::to_string(c.kind));
    int made = c.kind == S_IFDIR ? mkdir(path.c_str(), 0755)
                                 : mknod(path.c_str(), c.kind | 0666, makedev(1, 3));
    if (made != 0 && c.kind == S_IFCHR && errno == EPERM) {
      printf("skipped %s: mknod needs CAP_MKNOD (%s)\n", c.what, strerror(errno));
      continue;
    }
    ASSERT_EQ(made, 0) << strerror(errno);
    camlink::FileWriter writer;
    EXPECT_FALSE(writer.Open(path));
    // Nothing is open to lock or to write.
    EXPECT_FALSE(writer.LockExclusive());
    EXPECT_EQ(writer.error(), EBADF);
    EXPECT_FALSE(writer.WriteAndClose("[CMD] Cmd_Fmt\n"));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
  }
}

// A second writer of the same file, in the same process, opens it while the
// first holds the lock: it empties nothing until the first has written and
// let go, and then writes its own content whole. Without the lock the short
// content would overwrite the start of the long one ("[PARAM] 1\n3456789").
TEST_F(FileLockTest, TwoWritersOfOneFileTakeTurns) {
  BecomeSyncMaster();
  const std::string path = Path("N_PBStat");
  WriteFile(path, "[CMD] N_PBStat\n[PARAM] 5\n");
  camlink::FileWriter first;
  ASSERT_TRUE(first.Open(path));
  ASSERT_TRUE(first.LockExclusive());
  bool firstWrote = false;
  LockPauses pauses([&](int pause) {
    if (pause != 1) return;
    EXPECT_EQ(ReadFile(path), "[CMD] N_PBStat\n[PARAM] 5\n");
    firstWrote = first.WriteAndClose("[CMD] N_PBStat\n[PARAM] 123456789\n");
  });
  EXPECT_EQ(Mgr().SetParamULong(LK_NOTIFY_PBSTAT, 1), 0);
  EXPECT_TRUE(firstWrote);
  EXPECT_EQ(pauses.Count(), 1);
  EXPECT_EQ(ReadFile(path), "[CMD] N_PBStat\n[PARAM] 1\n");
}

// A reader that holds a shared lock over its whole read sees the old content
// whole while a writer waits, and the new one whole after.
TEST_F(FileLockTest, AReaderUnderASharedLockSeesOneWholeContent) {
  BecomeSyncMaster();
  const std::string path = Path("N_PBStat");
  const std::string old = "[CMD] N_PBStat\n[PARAM] 123456789\n";
  WriteFile(path, old);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  std::string seen = ReadFrom(fd, 0).substr(0, 10);
  LockPauses pauses([&](int pause) {
    if (pause != 1) return;
    seen += ReadFrom(fd, 10);
    flock(fd, LOCK_UN);
  });
  EXPECT_EQ(Mgr().SetParamULong(LK_NOTIFY_PBSTAT, 1), 0);
  EXPECT_EQ(seen, old);
  ASSERT_EQ(flock(fd, LOCK_SH), 0);
  EXPECT_EQ(ReadFrom(fd, 0), "[CMD] N_PBStat\n[PARAM] 1\n");
  close(fd);
}

// A reader without a lock is not waited for: reading in two parts around a
// write, it takes the start of the old content and the rest of the new, here
// a value that nobody wrote.
TEST_F(FileLockTest, AReaderWithoutALockMaySeeTheOldStartAndTheNewRest) {
  BecomeSyncMaster();
  const std::string path = Path("N_PBStat");
  WriteFile(path, "[CMD] N_PBStat\n[PARAM] 123456789\n");
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string seen = ReadFrom(fd, 0).substr(0, 24);  // up to "[PARAM] 1"
  LockPauses pauses;
  ASSERT_EQ(Mgr().SetParamULong(LK_NOTIFY_PBSTAT, 7), 0);
  EXPECT_EQ(pauses.Count(), 0);
  seen += ReadFrom(fd, 24);
  close(fd);
  EXPECT_EQ(seen, "[CMD] N_PBStat\n[PARAM] 1\n");
}

// A transport that replaces a file by renaming another over it, while a
// writer waits for the lock of the one it opened, leaves that writer holding
// a file no longer at the path: its content would go where nobody reads it.
// The writer and the reader take the file at the path once they hold a lock.
TEST_F(FileLockTest, AFileRenamedOverThePathWhileWaitingIsNotTheOneUsed) {
  BecomeSyncMaster();
  const std::string path = Path("N_PBStat");
  const std::string renamed = "[CMD] N_PBStat\n[PARAM] 5\n";
  for (bool writing : {true, false}) {
    SCOPED_TRACE(writing ? "writer" : "reader");
    WriteFile(path, "[CMD] N_PBStat\n[PARAM] 123456789\n");
    int held = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    LockPauses pauses([&](int pause) {
      if (pause != 1) return;
      WriteFile(Path("incoming"), renamed);
      EXPECT_EQ(rename(Path("incoming").c_str(), path.c_str()), 0);
      close(held);
    });
    if (writing) {
      EXPECT_EQ(Mgr().SetParamULong(LK_NOTIFY_PBSTAT, 1), 0);
      EXPECT_EQ(ReadFile(path), "[CMD] N_PBStat\n[PARAM] 1\n");
    } else {
      camlink::LineReader reader;
      ASSERT_TRUE(reader.Open(path));
      std::string line;
      ASSERT_TRUE(reader.Next(line));
      ASSERT_TRUE(reader.Next(line));
      EXPECT_EQ(line, "[PARAM] 5");
    }
    EXPECT_EQ(pauses.Count(), 1);
  }
}

}  // namespace
}  // namespace camlink_test
