// The slave drives' flush on real kernel objects: a loop block device whose
// node stands at /dev/sda1 in a private mount namespace (a fresh tmpfs on
// /dev), flushed with and without CAP_SYS_ADMIN, beside a device whose flush
// really fails and a node that is missing. It needs root; a machine that
// cannot make these objects skips the test and says why.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "camlink/lk_functions.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// What the child saw. `skip` holds why the objects could not be made.
struct Report {
  char skip[200];
  int withAdmin;        // LkSyncSlaveDrive(0), the loop device, as root
  int withAdminBoth;    // LkSyncSlaveDrive(-1), drive 1 a device whose fsync fails
  int refusedErrno;     // BLKFLSBUF on the loop device without CAP_SYS_ADMIN
  int withoutAdmin;     // LkSyncSlaveDrive(0) without CAP_SYS_ADMIN
  int withoutAdminBoth; // LkSyncSlaveDrive(-1) without CAP_SYS_ADMIN
  int keptLines;        // trace lines of the refused buffer drop
  int detached;         // LkSyncSlaveDrive(0) with /dev/sda1 gone
};

bool Fail(Report& r, const char* what) {
  snprintf(r.skip, sizeof r.skip, "%s: %s", what, strerror(errno));
  return false;
}

bool DropSysAdmin() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2];
  if (syscall(SYS_capget, &header, data) != 0) return false;
  data[0].effective &= ~(1u << CAP_SYS_ADMIN);
  data[0].permitted &= ~(1u << CAP_SYS_ADMIN);
  return syscall(SYS_capset, &header, data) == 0;
}

// A loop device over `backing`, detached by the kernel once its last
// descriptor closes. Its descriptor, or -1 with the reason in `r`.
int AttachLoop(const std::string& backing, Report& r) {
  int file = open(backing.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0 || ftruncate(file, 1 << 20) != 0) return Fail(r, "backing file"), -1;
  int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) return Fail(r, "no loop devices: /dev/loop-control"), -1;
  int number = ioctl(control, LOOP_CTL_GET_FREE);
  close(control);
  if (number < 0) return Fail(r, "LOOP_CTL_GET_FREE"), -1;
  std::string node = "/dev/loop" + std::to_string(number);
  int loop = open(node.c_str(), O_RDWR | O_CLOEXEC);
  if (loop < 0) return Fail(r, node.c_str()), -1;
  if (ioctl(loop, LOOP_SET_FD, file) != 0) return Fail(r, "LOOP_SET_FD"), close(loop), -1;
  close(file);
  struct loop_info64 info;
  memset(&info, 0, sizeof info);
  info.lo_flags = LO_FLAGS_AUTOCLEAR;
  ioctl(loop, LOOP_SET_STATUS64, &info);
  return loop;
}

// In the child: its own mount namespace, a tmpfs on /dev holding "sda1", the
// loop device, and "sdb1", /dev/null's device, whose fsync fails (EINVAL).
bool FlushOnKernelObjects(const std::string& dir, Report& r) {
  if (unshare(CLONE_NEWNS) != 0) return Fail(r, "unshare(CLONE_NEWNS)");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return Fail(r, "making the mounts private");
  }
  int loop = AttachLoop(dir + "/card", r);
  if (loop < 0) return false;
  struct stat st;
  if (fstat(loop, &st) != 0) return Fail(r, "fstat of the loop device");
  if (mount("camlink-dev", "/dev", "tmpfs", 0, "mode=0755") != 0) return Fail(r, "tmpfs on /dev");
  if (mknod("/dev/sda1", S_IFBLK | 0660, st.st_rdev) != 0) return Fail(r, "mknod /dev/sda1");
  if (mknod("/dev/sdb1", S_IFCHR | 0666, makedev(1, 3)) != 0) return Fail(r, "mknod /dev/sdb1");
  // Something for the flush to carry.
  int card = open("/dev/sda1", O_WRONLY | O_CLOEXEC);
  if (card < 0 || write(card, "clip data", 9) != 9) return Fail(r, "writing /dev/sda1");
  close(card);

  r.withAdmin = LkSyncSlaveDrive(0);
  r.withAdminBoth = LkSyncSlaveDrive(-1);
  if (!DropSysAdmin()) return Fail(r, "dropping CAP_SYS_ADMIN");
  r.refusedErrno = ioctl(loop, BLKFLSBUF, nullptr) == 0 ? 0 : errno;
  hostsim::SimLog::Clear();
  r.withoutAdmin = LkSyncSlaveDrive(0);
  r.withoutAdminBoth = LkSyncSlaveDrive(-1);
  r.keptLines = hostsim::SimLog::CountContaining("[LK]LkSyncSlaveDrive /dev/sda1 buffers kept(");
  unlink("/dev/sda1");
  r.detached = LkSyncSlaveDrive(0);
  close(loop);
  return true;
}

class SlaveDriveKernelTest : public LinkTest {};

TEST_F(SlaveDriveKernelTest, ALoopDeviceIsFlushedWithAndWithoutCapSysAdmin) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a loop device and a mount namespace";
  int channel[2];
  ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    Report r;
    memset(&r, 0, sizeof r);
    if (FlushOnKernelObjects(Dir(), r)) r.skip[0] = '\0';
    ssize_t n = write(channel[1], &r, sizeof r);
    _exit(n == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  close(channel[1]);
  Report r;
  ssize_t n = read(channel[0], &r, sizeof r);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof r));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (r.skip[0] != '\0') GTEST_SKIP() << "cannot make the kernel objects: " << r.skip;

  EXPECT_EQ(r.withAdmin, 0);
  EXPECT_EQ(r.withAdminBoth, 2) << "drive 1's fsync fails";
  // Without the capability the kernel refuses the buffer drop itself ...
  EXPECT_EQ(r.refusedErrno, EACCES);
  // ... and the drive whose data reached the device is flushed all the same.
  EXPECT_EQ(r.withoutAdmin, 0);
  EXPECT_EQ(r.withoutAdminBoth, 2);
  EXPECT_EQ(r.keptLines, 2);
  EXPECT_EQ(r.detached, 1);
}

}  // namespace
}  // namespace camlink_test
