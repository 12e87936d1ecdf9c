// Sets a host timecode up from a frame-rate code and a shot's start bytes.

#include <stdint.h>

#include <exception>

#include "camlink/lk_functions.h"
#include "port/host_sdk.h"
#include "syncpb/frame_units.h"

namespace {

// The timecode standard each known frame-rate code records with.
struct RecordingStandard {
  uint32_t frameRate;
  uint32_t standard;
};

const RecordingStandard kRecordingStandards[] = {
    {0x4100007Cu, 0x0100007Cu}, {0x8100007Cu, 0x0100007Cu}, {0x4200007Cu, 0x0200007Cu},
    {0x8200007Cu, 0x0200007Cu}, {0x4200005Eu, 0x0200005Eu}, {0x8200005Eu, 0x0200005Eu},
    {0x010000B2u, 0x010000B2u}, {0x02000058u, 0x02000058u}, {0x02000099u, 0x02000099u},
    {0x020000B2u, 0x020000B2u},
};

// False when the code names no standard and the timecode keeps its own.
bool VideoStandardOf(uint32_t frameRate, uint32_t& standard) {
  for (const RecordingStandard& entry : kRecordingStandards) {
    if (entry.frameRate == frameRate) {
      standard = entry.standard;
      return true;
    }
  }
  return false;
}

int SetUpTimecode(CTimecode& timecode, unsigned long frameRate, unsigned char* startTc,
                  long frames) {
  unsigned char midnight[4] = {0, 0, 0, 0};
  if (timecode.SetData(midnight) != 0) return -1;
  uint32_t standard = 0;
  if (VideoStandardOf(camlink::Low32(frameRate), standard)) timecode.SetVideoStd(standard);
  if (startTc != nullptr && timecode.SetData(startTc) != 0) return -1;
  // The camera's long is 32 bits: a count handed over in a wider long
  // advances by its low 32 bits, read as signed.
  return timecode.Increment(static_cast<int32_t>(static_cast<uint32_t>(frames)));
}

}  // namespace

int InitTimecode(CTimecode& timecode, unsigned long frameRate, unsigned char* startTc,
                 long frames) {
  try {
    return SetUpTimecode(timecode, frameRate, startTc, frames);
  } catch (const std::exception&) {
    return -1;  // a clip library that throws leaves the timecode unusable
  }
}
