// The slave's drives as the 3D master sees them.

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "camlink/link_if.h"
#include "camlink/lk_functions.h"
#include "card/slave_drive.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

TEST(SlaveDrivePathTest, SlotOfAPathUnderTheSlaveMounts) {
  struct Case {
    const char* path;
    int slot;
  };
  const Case cases[] = {
      {"/mnt/exthdda", 0},
      {"/mnt/exthddb/CLIP/A001.MXF", 1},
      {"/mnt/exthddc", 2},            // another letter gives another number
      {"/mnt/exthdd", 2},             // the prefix without a letter
      {"x/mnt/exthdd", 'd' - 'a'},    // the letter's place counts from the path's start
      {"/mnt/exthdd\xff", -1 - 'a'},   // a signed character
      {"/media/card", 2},
      {"", 2},
  };
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  ASSERT_NE(mgr, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(mgr->GetExtSlotNoFromPath(c.path), c.slot) << c.path;
  }
}

TEST(SlaveDrivePathTest, MountPathsAndMediaIdentifiers) {
  CLinkIF link;
  EXPECT_EQ(link.GetSlaveMountPath(0), "/mnt/exthdda");
  EXPECT_EQ(link.GetSlaveMountPath(1), "/mnt/exthddb");
  EXPECT_EQ(link.GetSlaveMediaId(0), "SLAVESPD$a");
  EXPECT_EQ(link.GetSlaveMediaId(1), "SLAVESPD$b");
  // No range check: the letter is taken modulo 256.
  EXPECT_EQ(link.GetSlaveMountPath(256 + 2), "/mnt/exthddc");
  EXPECT_EQ(link.GetSlaveMediaId(-1), "SLAVESPD$`");
}

// The device flush runs on files of the test's directory standing in for the
// slave's block devices. A file has no block-device buffers, so the stand-in
// flush of the buffers succeeds unless a test makes it fail; the other flush
// calls are the real ones unless a test makes one fail.
class SlaveDriveSyncTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    m_prefix = Path("sd");
    camlink::SetSlaveDevicePrefixForTest(m_prefix.c_str());
    s_failing = Step::kNone;
    camlink::SetDeviceFlushCallsForTest(&kStandInCalls);
  }
  void TearDown() override {
    camlink::SetDeviceFlushCallsForTest(nullptr);
    camlink::SetSlaveDevicePrefixForTest(nullptr);
    LinkTest::TearDown();
  }

  enum class Step { kNone, kSyncFile, kSyncData, kFlushBuffers };
  // The step that fails, and the stand-in (by its inode) it fails for.
  static Step s_failing;
  static ino_t s_failingInode;

  void FailFor(Step step, char letter) {
    struct stat st;
    ASSERT_EQ(stat((m_prefix + letter + "1").c_str(), &st), 0);
    s_failingInode = st.st_ino;
    s_failing = step;
  }
  static bool Fails(Step step, int fd) {
    struct stat st;
    return s_failing == step && fstat(fd, &st) == 0 && st.st_ino == s_failingInode;
  }
  static int FailWith(int error) {
    errno = error;
    return -1;
  }
  static int SyncFile(int fd) { return Fails(Step::kSyncFile, fd) ? FailWith(EIO) : fsync(fd); }
  static int SyncData(int fd) {
    return Fails(Step::kSyncData, fd) ? FailWith(EIO) : fdatasync(fd);
  }
  static int FlushBuffers(int fd) { return Fails(Step::kFlushBuffers, fd) ? FailWith(ENOTTY) : 0; }
  static const camlink::DeviceFlushCalls kStandInCalls;
  void Attach(char letter) { WriteFile(m_prefix + letter + "1", ""); }

 private:
  std::string m_prefix;
};

SlaveDriveSyncTest::Step SlaveDriveSyncTest::s_failing = SlaveDriveSyncTest::Step::kNone;
ino_t SlaveDriveSyncTest::s_failingInode = 0;
const camlink::DeviceFlushCalls SlaveDriveSyncTest::kStandInCalls = {
    SlaveDriveSyncTest::SyncFile, SlaveDriveSyncTest::SyncData, SlaveDriveSyncTest::FlushBuffers};

TEST_F(SlaveDriveSyncTest, SingleDrivesAndUnknownDrives) {
  EXPECT_EQ(LkSyncSlaveDrive(0), 1);
  EXPECT_EQ(LkSyncSlaveDrive(1), 1);
  EXPECT_EQ(LkSyncSlaveDrive(5), 2);
  EXPECT_EQ(LkSyncSlaveDrive(-2), 2);
  Attach('a');
  EXPECT_EQ(LkSyncSlaveDrive(0), 0);
  EXPECT_EQ(LkSyncSlaveDrive(1), 1);
}

TEST_F(SlaveDriveSyncTest, BothDrivesShowEachFailureInItsOwnBit) {
  EXPECT_EQ(LkSyncSlaveDrive(-1), 3);
  Attach('b');
  EXPECT_EQ(LkSyncSlaveDrive(-1), 1);  // drive 0 missing
  Attach('a');
  EXPECT_EQ(LkSyncSlaveDrive(-1), 0);
}

TEST_F(SlaveDriveSyncTest, DriveZeroAloneLeavesBitOne) {
  Attach('a');
  EXPECT_EQ(LkSyncSlaveDrive(-1), 2);  // drive 1 missing
}

// A drive whose flush fails is not reported as flushed: like a drive that is
// not attached, it gets code 1.
TEST_F(SlaveDriveSyncTest, AFlushThatFailsIsNotAFlushedDrive) {
  Attach('a');
  Attach('b');
  struct Case {
    Step step;
    char letter;
    int single;  // LkSyncSlaveDrive of that letter's drive
    int both;    // LkSyncSlaveDrive(-1)
  };
  const Case cases[] = {
      {Step::kSyncFile, 'a', 1, 1},     {Step::kSyncData, 'a', 1, 1},
      {Step::kFlushBuffers, 'a', 1, 1}, {Step::kSyncFile, 'b', 1, 2},
      {Step::kSyncData, 'b', 1, 2},     {Step::kFlushBuffers, 'b', 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("drive ") + c.letter + ", step " +
                 std::to_string(static_cast<int>(c.step)));
    FailFor(c.step, c.letter);
    EXPECT_EQ(LkSyncSlaveDrive(c.letter - 'a'), c.single);
    EXPECT_EQ(LkSyncSlaveDrive(c.letter == 'a' ? 1 : 0), 0);
    EXPECT_EQ(LkSyncSlaveDrive(-1), c.both);
  }
}

// With the real flush calls, a regular file standing in for a device has no
// block-device buffers to flush: the request fails, and the drive with it.
TEST_F(SlaveDriveSyncTest, ARegularFileHasNoBuffersToFlush) {
  camlink::SetDeviceFlushCallsForTest(nullptr);
  Attach('a');
  EXPECT_EQ(LkSyncSlaveDrive(0), 1);
}

// A device path longer than the flush's buffer is not cut short: the shorter
// path would name another file, which would be flushed in the drive's stead.
TEST_F(SlaveDriveSyncTest, ADevicePathTooLongIsNotCutShort) {
  // The prefix, the letter and "1" make 255 characters; cut to fit the
  // buffer they would be the prefix and the letter, which exists.
  std::string prefix = Path("");
  prefix.append(253 - prefix.size(), 'x');
  WriteFile(prefix + "a", "");
  camlink::SetSlaveDevicePrefixForTest(prefix.c_str());
  EXPECT_EQ(LkSyncSlaveDrive(0), 1);
  WriteFile(prefix + "a1", "");  // the whole path: still not within the buffer
  EXPECT_EQ(LkSyncSlaveDrive(0), 1);
}

}  // namespace
}  // namespace camlink_test
