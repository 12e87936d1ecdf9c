#ifndef CAMLINK_LINK_MUTEX_LOCK_H_
#define CAMLINK_LINK_MUTEX_LOCK_H_

#include <pthread.h>

namespace camlink {

// Holds a pthread mutex for one scope.
class MutexLock {
 public:
  explicit MutexLock(pthread_mutex_t* mutex) : m_mutex(mutex) { pthread_mutex_lock(m_mutex); }
  ~MutexLock() { pthread_mutex_unlock(m_mutex); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  pthread_mutex_t* m_mutex;
};

}  // namespace camlink

#endif  // CAMLINK_LINK_MUTEX_LOCK_H_
