// Reduces a shot's codec and frame rate to the codec number 0..15 that two
// machines compare.

#include <exception>

#include "camlink/lk_functions.h"
#include "port/host_adapters.h"
#include "syncpb/frame_units.h"

namespace {

const unsigned long kUnusable = 15;

using camlink::host::CodecFirst;
using camlink::host::CodecSecond;
using camlink::host::CodecWord;

// Codecs are compared by their bytes: the host's codec offers them and
// nothing more.
bool Same(const CCodec& a, const CCodec& b) {
  return CodecFirst(a) == CodecFirst(b) && CodecSecond(a) == CodecSecond(b) &&
         CodecWord(a) == CodecWord(b);
}

// A constant's first byte of 3, second byte of 0 or word of 0 stands for any
// value; the codec under test never gets that leeway.
bool MatchesFamily(const CCodec& codec, const CCodec& family) {
  return (CodecFirst(family) == 3 || CodecFirst(codec) == CodecFirst(family)) &&
         (CodecSecond(family) == 0 || CodecSecond(codec) == CodecSecond(family)) &&
         (CodecWord(family) == 0 || CodecWord(codec) == CodecWord(family));
}

// Numbers of an intra family by second byte (100 or 50) and rate family.
struct IntraNumbers {
  unsigned long second100Family, second100Other, second50Family, second50Other;
};

unsigned long IntraNumber(const CCodec& codec, bool family, const IntraNumbers& numbers) {
  if (CodecSecond(codec) == 100) {
    return family ? numbers.second100Family : numbers.second100Other;
  }
  if (CodecSecond(codec) == 50) return family ? numbers.second50Family : numbers.second50Other;
  return kUnusable;
}

unsigned long CodecNumber(CCodec& codec, unsigned long frameRate) {
  CFrameRate rate(camlink::Low32(frameRate));
  unsigned char nominal = camlink::host::FrameRateWhole(rate);
  bool family = nominal == 24 || nominal == 30 || nominal == 60;

  if (Same(codec, CCodec::LUMENHD)) {
    bool fullHeight = camlink::Low32(GetScanLine(codec, rate)) == 1080;
    if (family) return fullHeight ? 3 : 5;
    return fullHeight ? 4 : 6;
  }
  if (Same(codec, CCodec::LUMEN50)) return 2;
  if (Same(codec, CCodec::LUMEN25)) return 0;
  if (Same(codec, CCodec::CONSUMER_DV)) return family ? 0 : 1;
  // A codec of the 1080 family with an unknown second byte is unusable,
  // even when it would also match the 720 family.
  if (MatchesFamily(codec, CCodec::HQI_1080)) return IntraNumber(codec, family, {7, 8, 11, 12});
  if (MatchesFamily(codec, CCodec::HQI_720)) return IntraNumber(codec, family, {9, 10, 13, 14});
  return kUnusable;
}

}  // namespace

// A clip library that throws leaves the codec unusable.
unsigned long ConvertCodec(CCodec& codec, unsigned long frameRate) {
  try {
    return CodecNumber(codec, frameRate);
  } catch (const std::exception&) {
    return kUnusable;
  }
}
