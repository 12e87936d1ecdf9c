// Conversions of frame counts between native, timecode-base and pulldown
// frames. All arithmetic is modulo 2^32, as on the camera.

#include "syncpb/frame_units.h"

#include "camlink/lk_functions.h"

using camlink::IsDoubleRate;
using camlink::kPulldown24;
using camlink::Low32;

namespace {

// Four frames of the 24-frame code count as five pulldown frames.
uint32_t AddPulldown(uint32_t n) { return n + (n >> 2); }

}  // namespace

unsigned long NativeToTcBase(unsigned long frames, unsigned long frameRate) {
  uint32_t n = Low32(frames);
  return IsDoubleRate(Low32(frameRate)) ? n >> 1 : n;
}

unsigned long TcBaseToNative(unsigned long frames, unsigned long frameRate) {
  uint32_t n = Low32(frames);
  return IsDoubleRate(Low32(frameRate)) ? static_cast<uint32_t>(n << 1) : n;
}

unsigned long NativeToPulldown(unsigned long frames, unsigned long frameRate) {
  uint32_t n = Low32(frames);
  uint32_t code = Low32(frameRate);
  if (IsDoubleRate(code)) return n >> 1;
  if (code == kPulldown24) return AddPulldown(n);
  return n;
}

unsigned long TcBaseToPulldown(unsigned long frames, unsigned long frameRate) {
  uint32_t n = Low32(frames);
  return Low32(frameRate) == kPulldown24 ? AddPulldown(n) : n;
}
