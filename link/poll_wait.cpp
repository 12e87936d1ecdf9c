#include "link/poll_wait.h"

#include <errno.h>
#include <time.h>

#include <atomic>

namespace camlink {
namespace {

void SleepOnePoll() {
  struct timespec left = {0, kPollNanoseconds};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

std::atomic<PollSleepFn> g_sleep{nullptr};

}  // namespace

void PollWait(pthread_mutex_t* held) {
  pthread_mutex_unlock(held);
  PollSleepFn sleep = g_sleep.load(std::memory_order_acquire);
  if (sleep != nullptr) {
    sleep();
  } else {
    SleepOnePoll();
  }
  pthread_mutex_lock(held);
}

void SetPollSleepForTest(PollSleepFn sleep) { g_sleep.store(sleep, std::memory_order_release); }

}  // namespace camlink
