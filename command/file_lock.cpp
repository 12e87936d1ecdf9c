#include "command/file_lock.h"

#include <errno.h>
#include <sys/file.h>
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

bool TakeFileLock(int fd, int operation) {
  int waited = 0;
  int pause = 1;
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || waited >= kFileLockWaitMs) return false;
    Pause(pause);
    waited += pause;
    pause = pause * 2 > 50 ? 50 : pause * 2;
  }
}

}  // namespace camlink
