#ifndef CAMLINK_CARD_SLAVE_DRIVE_H_
#define CAMLINK_CARD_SLAVE_DRIVE_H_

namespace camlink {

// The slave's cards as the 3D master sees them: slot 0 is the block device
// "/dev/sda1" mounted at "/mnt/exthdda", slot 1 "/dev/sdb1" at "/mnt/exthddb".
extern const char kSlaveMountPrefix[];

// Replaces "/dev/sd", the start of the slave's device paths (null restores
// it), so that a test can flush files of its own instead of real devices.
void SetSlaveDevicePrefixForTest(const char* prefix);

// The three calls that flush an open slave device, each 0 on success: its
// file, its data and the block device's buffers (BLKFLSBUF).
struct DeviceFlushCalls {
  int (*syncFile)(int fd);
  int (*syncData)(int fd);
  int (*flushBuffers)(int fd);
};

// Replaces the flush calls (null restores the real ones), so that a test can
// flush files standing in for devices, or have one call fail.
void SetDeviceFlushCallsForTest(const DeviceFlushCalls* calls);

}  // namespace camlink

#endif  // CAMLINK_CARD_SLAVE_DRIVE_H_
