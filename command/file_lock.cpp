/*
 * Takes an advisory flock with a bounded, doubling back-off, and checks that a locked descriptor
 * still names the file at its path. A test can swap the pause through an atomic function pointer,
 * which is read anew on every pause.
 */
#include "command/file_lock.h"

#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>

namespace camlink {
namespace {

std::atomic<void (*)(int)> g_testPause{nullptr};

void Pause(int ms) {
  void (*pause)(int) = g_testPause.load();
  if (pause != nullptr) {
    pause(ms);
    return;
  }
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

}  // namespace

const char kLockHeldText[] = "locked by another process past the 1000 ms bound";

void SetFileLockPauseForTest(void (*pause)(int ms)) { g_testPause.store(pause); }

bool FileIsAtPath(int fd, const char* path) {
  struct stat open;
  struct stat named;
  // lstat keeps a symbolic link at the path from matching the file it points to.
  if (fstat(fd, &open) != 0 || lstat(path, &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool TakeFileLock(int fd, int operation) {
  int waited = 0;
  int pause = 1;
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    // Any error other than contention fails at once. Contention fails once the pauses reach the
    // bound: 1+2+4+8+16+32 = 63 ms, then 19 pauses of 50 ms bring the total to 1013, so 26 tries
    // are made in all.
    if (errno != EWOULDBLOCK || waited >= kFileLockWaitMs) return false;
    Pause(pause);
    waited += pause;
    pause = pause * 2 > 50 ? 50 : pause * 2;
  }
}

}  // namespace camlink
