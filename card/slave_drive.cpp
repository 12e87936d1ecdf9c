// The slave's two cards as the 3D master sees them: their mount paths, media
// identifiers, the slave slot a path lies on, and the flush of their devices.

#include "card/slave_drive.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "camlink/lk_functions.h"
#include "link/log.h"

namespace camlink {

const char kSlaveMountPrefix[] = "/mnt/exthdd";

namespace {

const char kDevicePrefix[] = "/dev/sd";
std::atomic<const char*> g_devicePrefix{nullptr};

int FlushBlockBuffers(int fd) { return ioctl(fd, BLKFLSBUF, nullptr); }

const DeviceFlushCalls kRealFlushCalls = {fsync, fdatasync, FlushBlockBuffers};
std::atomic<const DeviceFlushCalls*> g_flushCalls{nullptr};

// The drive letter of a slave slot: a for 0, b for 1; any other slot gives
// the character that many codes after a, wrapping at 256.
char DriveLetter(int slot) {
  return static_cast<char>(static_cast<unsigned char>(static_cast<unsigned int>(slot) + 'a'));
}

// Whether a failed drop of the block device's buffers is a refusal: it needs
// CAP_SYS_ADMIN, which a camera application may well run without. By then
// fsync and fdatasync have brought the data to the device, so a refusal does
// not make the drive unflushed.
bool IsRefused(int error) { return error == EACCES || error == EPERM; }

// Flushes one slave device: 0 done, 1 the device could not be opened or one
// of its flushes failed (the card may not hold what was written to it).
int SyncDrive(int drive) {
  const char* prefix = g_devicePrefix.load(std::memory_order_acquire);
  char device[255] = {0};
  // A path cut short would name another device: such a drive is not flushed.
  int length = snprintf(device, sizeof device, "%s%c1",
                        prefix != nullptr ? prefix : kDevicePrefix, DriveLetter(drive));
  if (length < 0 || static_cast<size_t>(length) >= sizeof device) return 1;
  int fd = open(device, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  const DeviceFlushCalls* calls = g_flushCalls.load(std::memory_order_acquire);
  if (calls == nullptr) calls = &kRealFlushCalls;
  // Every layer that may hold the card's data is flushed; a step that fails
  // leaves the next ones to do their part, and the drive is not flushed.
  sync();
  bool flushed = calls->syncFile(fd) == 0;
  flushed = calls->syncData(fd) == 0 && flushed;
  sync();
  if (calls->flushBuffers(fd) != 0) {
    int error = errno;
    if (IsRefused(error)) {
      LK_LOG_AS("LkSyncSlaveDrive", LK_LOG_TRACE, "%s buffers kept(errno %d)", device, error);
    } else {
      flushed = false;
    }
  }
  sync();
  close(fd);
  return flushed ? 0 : 1;
}

}  // namespace

void SetSlaveDevicePrefixForTest(const char* prefix) {
  g_devicePrefix.store(prefix, std::memory_order_release);
}

void SetDeviceFlushCallsForTest(const DeviceFlushCalls* calls) {
  g_flushCalls.store(calls, std::memory_order_release);
}

}  // namespace camlink

int CLinkMgr::GetExtSlotNoFromPath(const std::string& path) {
  const size_t prefixLength = sizeof camlink::kSlaveMountPrefix - 1;
  if (path.find(camlink::kSlaveMountPrefix) == std::string::npos) return 2;
  // The drive letter is read where it stands when the path starts with the
  // prefix; a path with nothing there (the prefix alone) is on no slave drive.
  if (path.size() <= prefixLength) return 2;
  return static_cast<signed char>(path[prefixLength]) - 'a';
}

std::string CLinkIF::GetSlaveMountPath(int slot) {
  return camlink::kSlaveMountPrefix + std::string(1, camlink::DriveLetter(slot));
}

std::string CLinkIF::GetSlaveMediaId(int slot) {
  return "SLAVESPD$" + std::string(1, camlink::DriveLetter(slot));
}

// Drive -1 flushes drive 0, then drive 1, and returns drive 0's code OR drive
// 1's code shifted left by one: 0 both flushed, 1 drive 0 failed, 2 drive 1
// failed, 3 both failed.
int LkSyncSlaveDrive(int drive) {
  if (drive == -1) {
    int first = camlink::SyncDrive(0);
    int second = camlink::SyncDrive(1);
    return first | (second << 1);
  }
  if (drive != 0 && drive != 1) return 2;
  return camlink::SyncDrive(drive);
}
