#ifndef HOSTLIB_VIDEO_GETTING_H_
#define HOSTLIB_VIDEO_GETTING_H_

/// @file
/// The clip library's video-property accessor.

#include "camlink/referer.h"
#include "hostlib/host_api.h"
#include "hostlib/video.h"

/// The clip library's video-property accessor: forwards every property read
/// to the implementation it holds through CReferer. Built empty on the
/// caller's stack and filled by CClip::GetVideoGetting.
class HOSTLIB_API CVideoGetting : public CReferer<IVideoGetting> {
 public:
  /// An accessor that holds no implementation.
  CVideoGetting();
  /// Drops the reference held.
  ~CVideoGetting() override;

  /// The clip's codec. @return 0 on success.
  int GetCodec(CCodec& codec) override;
  /// The timecode of the clip's first frame. @return 0 on success.
  int GetStartTimecode(CTimecode& timecode) override;
  /// The timecode of the clip's last frame. @return 0 on success.
  int GetEndTimecode(CTimecode& timecode) override;
  /// The clip's frame-rate code. @return 0 on success.
  int GetFrameRateCode(unsigned long& code) override;
  /// Picture width in pixels. @return 0 on success.
  int GetWidth(unsigned long& width) override;
  /// Picture height in lines. @return 0 on success.
  int GetHeight(unsigned long& height) override;
  /// Aspect-ratio code. @return 0 on success.
  int GetAspectRatio(unsigned long& aspect) override;
  /// Bit rate. @return 0 on success.
  int GetBitRate(unsigned long& bitRate) override;
  /// Scan-mode code. @return 0 on success.
  int GetScanMode(unsigned long& mode) override;
  /// Chroma-format code. @return 0 on success.
  int GetChromaFormat(unsigned long& format) override;
  /// Bits per sample. @return 0 on success.
  int GetBitDepth(unsigned long& depth) override;
  /// Length of a group of pictures. @return 0 on success.
  int GetGopLength(unsigned long& length) override;
  /// Number of frames. @return 0 on success.
  int GetFrameCount(unsigned long& frames) override;
};

#endif  // HOSTLIB_VIDEO_GETTING_H_
