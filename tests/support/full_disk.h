#ifndef CAMLINK_TESTS_SUPPORT_FULL_DISK_H_
#define CAMLINK_TESTS_SUPPORT_FULL_DISK_H_

#include <signal.h>
#include <sys/resource.h>

namespace camlink_test {

// Limits the size of files this process writes, as a full disk would.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {bytes, m_saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_oldHandler);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  struct rlimit m_saved;
  void (*m_oldHandler)(int);
};

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_FULL_DISK_H_
