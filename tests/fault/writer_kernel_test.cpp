// Every writer of an exchanged file against the kernel objects an exchange
// directory may hold: a FIFO planted at its path, a transport that carries
// the file under a shared lock, and a holder that keeps an exclusive lock
// past the writer's bound. Real FIFOs, and locks of another process.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <tuple>

#include "command/file_writer.h"
#include "fault/writer_table.h"
#include "link/link_mgr_access.h"
#include "support/file_locks.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

const char kCarried[] = "[CMD] Carried\n[PARAM] what the transport is reading\n";

class WriterKernel : public WriterFixture, public ::testing::WithParamInterface<size_t> {};

// A FIFO with or without a reader holding it open.
class WriterOnAFifo : public WriterFixture,
                      public ::testing::WithParamInterface<std::tuple<size_t, bool>> {};

// The open neither waits for a reader of the FIFO nor, with one there, writes
// into the pipe and reports success without a file on disk.
TEST_P(WriterOnAFifo, RefusesItWithoutBlocking) {
  const Writer& w = Writers()[std::get<0>(GetParam())];
  const bool withReader = std::get<1>(GetParam());
  In(w.role);
  w.before(*this);
  const std::string path = At(w.file);
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << strerror(errno);
  int reader = -1;
  if (withReader) {
    reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0) << strerror(errno);
  }
  EXPECT_EQ(w.write(*this), -1);
  EXPECT_EQ(LogCount(hostsim::kError, w.function, path + w.openError), 1);
  if (reader >= 0) {
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "bytes reached the pipe";
    close(reader);
  }
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  unlink(path.c_str());
  w.after(*this, Fault::kDirectoryRefuses);
}

// A lock that another process keeps past the writer's bound is a write that
// failed: -1 with the writer's message, and the file stays as its holder has
// it.
TEST_P(WriterKernel, FailsWhenAnExclusiveLockOutlastsItsWait) {
  const Writer& w = Writers()[GetParam()];
  In(w.role);
  w.before(*this);
  const std::string path = At(w.file);
  WriteFile(path, kCarried);
  {
    LockHolder holder(path, LOCK_EX);
    ASSERT_TRUE(holder.ok()) << holder.why();
    LockPauses pauses;
    EXPECT_EQ(w.write(*this), -1);
    ExpectWriteFailureLogged(w);
    EXPECT_EQ(ReadFile(path), kCarried);
    // The wait has its bound, counted in pauses, not in real time.
    EXPECT_GE(pauses.TotalMs(), camlink::kFileLockWaitMs);
    EXPECT_LT(pauses.TotalMs(), camlink::kFileLockWaitMs + 50);
  }
  w.after(*this, Fault::kDiskFull);
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterKernel, ::testing::ValuesIn(AllWriters()), WriterName);
INSTANTIATE_TEST_SUITE_P(
    Writers, WriterOnAFifo, ::testing::Combine(::testing::ValuesIn(AllWriters()), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<size_t, bool>>& param) {
      return WriterName(::testing::TestParamInfo<size_t>(std::get<0>(param.param), 0)) +
             (std::get<1>(param.param) ? "_WithAReader" : "_WithoutAReader");
    });

}  // namespace
}  // namespace camlink_test
