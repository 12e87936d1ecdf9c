#ifndef HOSTLIB_VIDEO_GETTING_H_
#define HOSTLIB_VIDEO_GETTING_H_

#include "camlink/referer.h"
#include "hostlib/host_api.h"
#include "hostlib/video.h"

// The clip library's video-property accessor: forwards every property read to
// the implementation it holds through CReferer.
class HOSTLIB_API CVideoGetting : public CReferer<IVideoGetting> {
 public:
  CVideoGetting();
  ~CVideoGetting() override;

  int GetCodec(CCodec& codec) override;
  int GetStartTimecode(CTimecode& timecode) override;
  int GetEndTimecode(CTimecode& timecode) override;
  int GetFrameRateCode(unsigned long& code) override;
  int GetWidth(unsigned long& width) override;
  int GetHeight(unsigned long& height) override;
  int GetAspectRatio(unsigned long& aspect) override;
  int GetBitRate(unsigned long& bitRate) override;
  int GetScanMode(unsigned long& mode) override;
  int GetChromaFormat(unsigned long& format) override;
  int GetBitDepth(unsigned long& depth) override;
  int GetGopLength(unsigned long& length) override;
  int GetFrameCount(unsigned long& frames) override;
};

#endif  // HOSTLIB_VIDEO_GETTING_H_
