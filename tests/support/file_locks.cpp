/*
 * LockHolder forks a child, optionally switched to another user, that opens a file and applies
 * flock to it. The child reports the outcome over one pipe and keeps the lock until the parent
 * closes the other pipe. LockPauses routes the file writer's lock pauses to global counters.
 * AnotherThreadGets checks, from a separate thread, that the given mutexes are free.
 */
#include "support/file_locks.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <string.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "command/file_writer.h"

namespace camlink_test {
namespace {

std::atomic<int> g_pauses{0};
std::atomic<int> g_pausedMs{0};
std::function<void(int)> g_onPause;  // set while no writer runs

void CountPause(int ms) {
  ++g_pauses;
  g_pausedMs += ms;
  // The callback receives the running count, for example 1 at the first pause.
  if (g_onPause) g_onPause(g_pauses.load());
}

}  // namespace

LockHolder::LockHolder(const std::string& path, int operation) {
  Start(path, operation, false, 0, 0);
}

LockHolder::LockHolder(const std::string& path, int operation, uid_t uid, gid_t gid) {
  Start(path, operation, true, uid, gid);
}

void LockHolder::Start(const std::string& path, int operation, bool asOther, uid_t uid,
                       gid_t gid) {
  int ready[2];
  int release[2];
  if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
    m_why = std::string("pipe: ") + strerror(errno);
    return;
  }
  m_pid = fork();
  if (m_pid < 0) {
    m_why = std::string("fork: ") + strerror(errno);
    return;
  }
  if (m_pid == 0) {
    close(ready[0]);
    close(release[1]);
    // The groups and gid are set before the uid, because after setuid the process could no longer
    // change them.
    bool become = !asOther || (setgroups(1, &gid) == 0 && setgid(gid) == 0 && setuid(uid) == 0);
    int fd = become ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    char answer = (fd >= 0 && flock(fd, operation) == 0) ? 'y' : 'n';
    if (!become) answer = 'u';
    // The parent closed its copy of this pipe's write end. So if the child dies without writing,
    // the parent's read returns 0 and the result counts as failed.
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    char none;
    // The read returns only when the parent closes its write end. The lock is held until then and
    // ends with the child's exit.
    while (read(release[0], &none, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  m_release = release[1];
  char answer = 'n';
  ssize_t n;
  do {
    n = read(ready[0], &answer, 1);
  } while (n < 0 && errno == EINTR);
  close(ready[0]);
  m_ok = n == 1 && answer == 'y';
  if (!m_ok) {
    m_why = answer == 'u' ? std::string("the child could not become the other user")
                          : "the child could not open or lock " + path;
  }
}

LockHolder::~LockHolder() { Release(); }

// Closing the write end lets the child exit, and waitpid then reaps it. Release may be called more
// than once, because both fields are reset.
void LockHolder::Release() {
  if (m_release >= 0) close(m_release);
  m_release = -1;
  if (m_pid > 0) {
    int status;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  m_pid = -1;
}

LockPauses::LockPauses(std::function<void(int)> onPause) {
  // The counters restart at zero for each LockPauses object.
  g_pauses = 0;
  g_pausedMs = 0;
  g_onPause = std::move(onPause);
  camlink::SetFileLockPauseForTest(CountPause);
}

LockPauses::~LockPauses() {
  camlink::SetFileLockPauseForTest(nullptr);
  g_onPause = nullptr;
}

int LockPauses::Count() const { return g_pauses.load(); }

int LockPauses::TotalMs() const { return g_pausedMs.load(); }

bool AnotherThreadGets(std::initializer_list<pthread_mutex_t*> mutexes,
                       const std::function<void()>& work) {
  bool got = false;
  std::thread other([&] {
    for (pthread_mutex_t* mutex : mutexes) {
      // If any mutex is held, `work` is skipped and `got` stays false. Each mutex taken is
      // released again before the next is tried.
      if (pthread_mutex_trylock(mutex) != 0) return;
      pthread_mutex_unlock(mutex);
    }
    work();
    got = true;
  });
  // The join comes before `got` is read, so the thread's write to it is seen.
  other.join();
  return got;
}

}  // namespace camlink_test
