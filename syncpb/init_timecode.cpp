// Sets a host timecode up from a frame-rate code and a shot's start bytes.

#include <stdint.h>

#include "camlink/lk_functions.h"
#include "hostlib/video.h"
#include "syncpb/frame_units.h"

namespace {

// The timecode standard a frame-rate code records with; false when the code
// names none and the timecode keeps its standard.
bool VideoStandardOf(uint32_t frameRate, uint32_t& standard) {
  switch (frameRate) {
    case 0x4100007Cu:
    case 0x8100007Cu:
      standard = 0x0100007Cu;
      return true;
    case 0x4200007Cu:
    case 0x8200007Cu:
      standard = 0x0200007Cu;
      return true;
    case 0x4200005Eu:
    case 0x8200005Eu:
      standard = 0x0200005Eu;
      return true;
    case 0x010000B2u:
    case 0x02000058u:
    case 0x02000099u:
    case 0x020000B2u:
      standard = frameRate;
      return true;
    default:
      return false;
  }
}

}  // namespace

int InitTimecode(CTimecode& timecode, unsigned long frameRate, unsigned char* startTc,
                 long frames) {
  unsigned char midnight[4] = {0, 0, 0, 0};
  if (timecode.SetData(midnight) != 0) return -1;
  uint32_t standard = 0;
  if (VideoStandardOf(camlink::Low32(frameRate), standard)) timecode.SetVideoStd(standard);
  if (startTc != nullptr && timecode.SetData(startTc) != 0) return -1;
  // The camera's long is 32 bits: a count handed over in a wider long
  // advances by its low 32 bits, read as signed.
  return timecode.Increment(static_cast<int32_t>(camlink::Low32(static_cast<unsigned long>(frames))));
}
