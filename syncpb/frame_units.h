#ifndef CAMLINK_SYNCPB_FRAME_UNITS_H_
#define CAMLINK_SYNCPB_FRAME_UNITS_H_

#include <stdint.h>

namespace camlink {

// Frame counts, frame-rate codes and codec parts are 32-bit values on the
// camera; on a wider target only their low 32 bits take part.
inline uint32_t Low32(unsigned long value) { return static_cast<uint32_t>(value & 0xFFFFFFFFUL); }

// Frame-rate codes whose timecode frame covers two native frames.
inline bool IsDoubleRate(uint32_t frameRate) {
  return frameRate == 0x4200007Cu || frameRate == 0x8200007Cu || frameRate == 0x020000B2u;
}

// The 24-frame code that counts four frames as five pulldown frames.
const uint32_t kPulldown24 = 0x02000058u;

}  // namespace camlink

#endif  // CAMLINK_SYNCPB_FRAME_UNITS_H_
