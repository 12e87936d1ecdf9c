// Every writer of an exchanged file against a directory it may not create
// files in, against a full disk and against a close that fails: it returns
// -1, logs why, leaves no part of its content in the file, and leaves the
// manager's state as its operation says (a command is not queued, an answered
// request leaves the queue, a card record stays stored, the stored play list
// stays as it was).

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "command/file_writer.h"
#include "fault/writer_table.h"
#include "support/file_access.h"
#include "support/full_disk.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class WriterFaults : public WriterFixture, public ::testing::WithParamInterface<size_t> {};

class DirectoryRefuses : public WriterFaults {};
class DiskFull : public WriterFaults {};

TEST_P(DirectoryRefuses, WriterReportsTheOpenError) {
  const Writer& w = Writers()[GetParam()];
  In(w.role);
  w.before(*this);
  std::string locked = At("locked");
  std::string why;
  ASSERT_TRUE(MakeUnwritableDirectory(locked, why)) << why;
  setenv("LK_FILE_DIR", locked.c_str(), 1);
  int result;
  {
    PermissionBitsHold hold;
    result = w.write(*this);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(LogCount(hostsim::kError, w.function, locked + "/" + w.file + w.openError), 1);
  EXPECT_FALSE(FileExists(locked + "/" + w.file));
  setenv("LK_FILE_DIR", Dir().c_str(), 1);
  w.after(*this, Fault::kDirectoryRefuses);
}

TEST_P(DiskFull, WriterReportsTheFailedWrite) {
  const Writer& w = Writers()[GetParam()];
  In(w.role);
  w.before(*this);
  int result;
  {
    FullDisk full(4);
    result = w.write(*this);
  }
  EXPECT_EQ(result, -1);
  ExpectWriteFailureLogged(w);
  w.after(*this, Fault::kDiskFull);
}

// A close that reports a delayed write error, as a full disk behind a network
// file system does: the descriptor is gone all the same.
int CloseFailing(int fd) {
  close(fd);
  errno = EIO;
  return -1;
}

enum class WriteBreaks { kPartWay, kAtClose };

class WriteBreaksOff : public WriterFixture,
                       public ::testing::WithParamInterface<std::tuple<size_t, WriteBreaks>> {
 public:
  size_t WriterIndex() const { return std::get<0>(GetParam()); }
  WriteBreaks How() const { return std::get<1>(GetParam()); }
};

// Whatever part of the content reached the file is gone again: no reader can
// take it for a whole file.
TEST_P(WriteBreaksOff, NoPartOfTheContentStaysInTheFile) {
  const Writer& w = Writers()[WriterIndex()];
  In(w.role);
  w.before(*this);
  int result;
  if (How() == WriteBreaks::kPartWay) {
    FullDisk full(10);
    result = w.write(*this);
  } else {
    camlink::SetFileCloseForTest(CloseFailing);
    result = w.write(*this);
    camlink::SetFileCloseForTest(nullptr);
  }
  EXPECT_EQ(result, -1);
  ExpectWriteFailureLogged(w);
  ASSERT_TRUE(FileExists(At(w.file)));
  EXPECT_EQ(ReadFile(At(w.file)), "");
  w.after(*this, Fault::kDiskFull);
}

// The first 28 bytes of "[CMD] N_StrideType" and "[PARAM] 12" are a whole
// notification of stride type 1.
TEST_F(WriterFixture, PartOfAFailedNotificationIsNeverReadAsAValue) {
  BecomeSyncMaster();
  {
    FullDisk full(28);
    EXPECT_EQ(Mgr().SetStrideTypeOfMaster(12), -1);
  }
  BecomeSyncSlave();
  int stride = 7;
  EXPECT_EQ(Mgr().GetStrideTypeOfMaster(stride), -1);
  EXPECT_EQ(stride, 7);
}

// A full disk for the writers that no other test puts on one.
std::vector<size_t> WritersNotTestedOnAFullDisk() {
  std::vector<size_t> rest;
  for (size_t i = 0; i < Writers().size(); ++i) {
    if (Writers()[i].fullDiskTestedIn == nullptr) rest.push_back(i);
  }
  return rest;
}

INSTANTIATE_TEST_SUITE_P(Writers, DirectoryRefuses, ::testing::ValuesIn(AllWriters()), WriterName);
INSTANTIATE_TEST_SUITE_P(Writers, DiskFull, ::testing::ValuesIn(WritersNotTestedOnAFullDisk()),
                         WriterName);
INSTANTIATE_TEST_SUITE_P(
    Writers, WriteBreaksOff,
    ::testing::Combine(::testing::ValuesIn(AllWriters()),
                       ::testing::Values(WriteBreaks::kPartWay, WriteBreaks::kAtClose)),
    [](const ::testing::TestParamInfo<std::tuple<size_t, WriteBreaks>>& param) {
      return WriterName(::testing::TestParamInfo<size_t>(std::get<0>(param.param), 0)) +
             (std::get<1>(param.param) == WriteBreaks::kPartWay ? "_PartWay" : "_AtClose");
    });

}  // namespace
}  // namespace camlink_test
