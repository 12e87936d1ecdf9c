/*
 * Two tables map codes to properties. kStandards gives each known video standard its timecode rate
 * and drop-frame flag, found by FindVideoStandard; kRates gives each frame-rate code its nominal
 * rate and scan lines, found by NominalRate and ScanLines through FindRate. Every lookup is a
 * linear search for an exact code; an unknown code gives null, rate 0 or 1080 lines.
 */
#include "hostsim/video_formats.h"

#include <stddef.h>

namespace hostsim {
namespace {

const VideoStandard kStandards[] = {
    {0x0100007C, 30, true},  {0x0200007C, 30, true},  {0x0200005E, 25, false},
    {0x010000B2, 30, false}, {0x020000B2, 30, false}, {0x02000058, 24, false},
    {0x02000099, 25, false},
};

struct RateInfo {
  unsigned long code;
  unsigned char rate;
  unsigned long lines;
};

const RateInfo kRates[] = {
    {0x0100007C, 30, 1080}, {0x4100007C, 30, 1080}, {0x8100007C, 30, 1080},
    {0x0200007C, 60, 720},  {0x4200007C, 60, 720},  {0x8200007C, 60, 720},
    {0x0200005E, 50, 720},  {0x4200005E, 50, 720},  {0x8200005E, 50, 720},
    {0x010000B2, 30, 1080}, {0x020000B2, 60, 720},  {0x02000058, 24, 720},
    {0x02000099, 25, 720},
};

const RateInfo* FindRate(unsigned long code) {
  for (const RateInfo& info : kRates) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

}  // namespace

const VideoStandard* FindVideoStandard(unsigned long code) {
  for (const VideoStandard& standard : kStandards) {
    if (standard.code == code) return &standard;
  }
  return nullptr;
}

// Index 3 is the entry {0x010000B2, 30, false}.
const VideoStandard& DefaultVideoStandard() { return kStandards[3]; }

unsigned char NominalRate(unsigned long frameRateCode) {
  const RateInfo* info = FindRate(frameRateCode);
  return info != nullptr ? info->rate : 0;
}

unsigned long ScanLines(unsigned long frameRateCode) {
  const RateInfo* info = FindRate(frameRateCode);
  return info != nullptr ? info->lines : 1080;
}

}  // namespace hostsim
