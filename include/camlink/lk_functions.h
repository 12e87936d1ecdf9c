#ifndef CAMLINK_LK_FUNCTIONS_H_
#define CAMLINK_LK_FUNCTIONS_H_

/// @file
/// Free functions of the link library.

#include "camlink/export.h"
#include "camlink/lk_types.h"

CAMLINK_HOST_BEGIN
class CClip;
class CCodec;
class CTimecode;
CAMLINK_HOST_END

/// Flushes one slave block device (drive 0 "/dev/sda1", 1 "/dev/sdb1"), or
/// both (-1). Per drive: 0 flushed, 1 the device could not be opened or a
/// flush failed, 2 no such drive. For both: drive 0's code OR drive 1's code
/// shifted left by one. A process without CAP_SYS_ADMIN is refused the drop
/// of the device's buffers; once fsync and fdatasync have brought the data to
/// the device, such a drive is flushed all the same (0).
CAMLINK_API int LkSyncSlaveDrive(int drive);

/// True when the clip has the record's duration, slot number and name.
CAMLINK_API bool IsMatchClip(CClip& clip, PlayClipInfo& info);

/// @name Frame-count conversions
/// Between native, timecode-base and pulldown frames of the frame-rate code
/// `frameRate`, in 32-bit unsigned arithmetic on every target.
///@{

/// Native frames to timecode-base frames.
CAMLINK_API unsigned long NativeToTcBase(unsigned long frames, unsigned long frameRate);
/// Timecode-base frames to native frames.
CAMLINK_API unsigned long TcBaseToNative(unsigned long frames, unsigned long frameRate);
/// Native frames to pulldown frames.
CAMLINK_API unsigned long NativeToPulldown(unsigned long frames, unsigned long frameRate);
/// Timecode-base frames to pulldown frames.
CAMLINK_API unsigned long TcBaseToPulldown(unsigned long frames, unsigned long frameRate);
///@}

/// Sets a timecode up from a frame-rate code and start bytes (or 00:00:00:00
/// when `startTc` is null), then advances it by `frames`. 0 on success,
/// otherwise the clip library's failure code (-1 when it throws).
CAMLINK_API int InitTimecode(CTimecode& timecode, unsigned long frameRate,
                             unsigned char* startTc, long frames);

/// Reduces a codec and frame rate to the codec number 0..15 (15: unusable).
CAMLINK_API unsigned long ConvertCodec(CCodec& codec, unsigned long frameRate);

#endif  // CAMLINK_LK_FUNCTIONS_H_
