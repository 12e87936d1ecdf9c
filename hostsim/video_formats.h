#ifndef HOSTSIM_VIDEO_FORMATS_H_
#define HOSTSIM_VIDEO_FORMATS_H_

// The frame-rate codes and video standards that the in-memory clip library
// knows.
//
// Frame-rate codes (recording formats):
//
//   code        nominal rate  lines  timecode standard it records with
//   0x0100007C  30 (29.97)    1080   0x0100007C
//   0x4100007C  30 (29.97)    1080   0x0100007C
//   0x8100007C  30 (29.97)    1080   0x0100007C
//   0x0200007C  60 (59.94)    720    0x0200007C
//   0x4200007C  60 (59.94)    720    0x0200007C  (two frames per timecode frame)
//   0x8200007C  60 (59.94)    720    0x0200007C  (two frames per timecode frame)
//   0x0200005E  50            720    0x0200005E
//   0x4200005E  50            720    0x0200005E
//   0x8200005E  50            720    0x0200005E
//   0x010000B2  30            1080   0x010000B2  (one to one at 30 frames per
//                                                 second without drop frames)
//   0x020000B2  60            720    0x020000B2  (two frames per timecode frame)
//   0x02000058  24 (23.976)   720    0x02000058  (2:3 pulldown to 30)
//   0x02000099  25            720    0x02000099
//
// Any other code has nominal rate 0 and 1080 lines.
//
// Video standards (timecode counting):
//
//   standard    timecode rate  drop frame
//   0x0100007C  30             yes
//   0x0200007C  30             yes
//   0x0200005E  25             no
//   0x010000B2  30             no   (the standard of a new timecode)
//   0x020000B2  30             no
//   0x02000058  24             no
//   0x02000099  25             no

namespace hostsim {

struct VideoStandard {
  unsigned long code;
  unsigned fps;     // timecode frames per second
  bool dropFrame;   // 29.97 counting: labels ;00 and ;01 skipped most minutes
};

// The standard of `code`, or null when the clip library does not know it.
const VideoStandard* FindVideoStandard(unsigned long code);
const VideoStandard& DefaultVideoStandard();

// Nominal whole-number rate and scan lines of a frame-rate code.
unsigned char NominalRate(unsigned long frameRateCode);
unsigned long ScanLines(unsigned long frameRateCode);

}  // namespace hostsim

#endif  // HOSTSIM_VIDEO_FORMATS_H_
