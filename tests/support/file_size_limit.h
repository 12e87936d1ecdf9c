#ifndef CAMLINK_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
#define CAMLINK_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_

#include <signal.h>
#include <sys/resource.h>

namespace camlink_test {

// A full disk without root: while the object lives, a write that would take a
// file past `bytes` fails with EFBIG instead of raising SIGXFSZ. The previous
// limit and signal action come back when it goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit m_saved;
  struct sigaction m_savedAction;
};

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_FILE_SIZE_LIMIT_H_
