/*
 * Swaps in an ignored SIGXFSZ and a lowered soft RLIMIT_FSIZE, keeping the hard limit, then
 * restores both saved settings in reverse order on destruction.
 */
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

namespace camlink_test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &m_savedAction), 0);
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_saved), 0);
  struct rlimit limit = m_saved;
  limit.rlim_cur = bytes;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &m_saved), 0);
  EXPECT_EQ(sigaction(SIGXFSZ, &m_savedAction, nullptr), 0);
}

}  // namespace camlink_test
