#ifndef CAMLINK_TESTS_SUPPORT_FILE_LOCKS_H_
#define CAMLINK_TESTS_SUPPORT_FILE_LOCKS_H_

#include <pthread.h>
#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace camlink_test {

// Another process that holds an advisory lock (flock, LOCK_SH or LOCK_EX) on
// a file, as a host's transport carrying the file does, until Release().
class LockHolder {
 public:
  LockHolder(const std::string& path, int operation);
  // The holder runs as another user: `uid`, with `gid` as its only group
  // (needs root).
  LockHolder(const std::string& path, int operation, uid_t uid, gid_t gid);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // False when the child could not take the lock; `why` says what failed.
  bool ok() const { return m_ok; }
  const std::string& why() const { return m_why; }
  // The child drops the lock and ends; returns once it has.
  void Release();

 private:
  pid_t m_pid = -1;
  int m_release = -1;  // the child ends when this pipe closes
  bool m_ok = false;
  std::string m_why;

  void Start(const std::string& path, int operation, bool asOther, uid_t uid, gid_t gid);
};

// While it lives, the library's writers do not sleep between two tries of a
// lock held elsewhere: each pause is counted, with its length, and `onPause`
// (when set) runs in the waiting writer's thread at every pause with its
// number, 1 for the first. A wait thus runs through its whole bound without
// real time.
class LockPauses {
 public:
  explicit LockPauses(std::function<void(int pause)> onPause = nullptr);
  ~LockPauses();
  LockPauses(const LockPauses&) = delete;
  LockPauses& operator=(const LockPauses&) = delete;

  int Count() const;
  int TotalMs() const;
};

// Runs `work` on another thread and waits for it: true when that thread had
// every one of `mutexes` free (each tried without blocking) and then did the
// work, which may take them itself. Called while this thread waits for a
// file's lock, it shows by what the other thread gets done that the waiter
// holds none of them; a held mutex fails it at once instead of hanging the
// test.
bool AnotherThreadGets(std::initializer_list<pthread_mutex_t*> mutexes,
                       const std::function<void()>& work);

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_FILE_LOCKS_H_
