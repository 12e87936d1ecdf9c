#ifndef HOSTSIM_VIDEO_ACCESS_H_
#define HOSTSIM_VIDEO_ACCESS_H_

// Reference-counted video properties of one clip, handed to a CVideoGetting
// by CClip::GetVideoGetting. The accessor's reference keeps the object (and
// with it the clip) alive; the last release destroys it.

#include <memory>

#include "hostlib/host_api.h"
#include "hostlib/video.h"

class CClipBody;

namespace hostsim {

class HOSTLIB_API VideoAccess : public IVideoGetting, public CRefer {
 public:
  explicit VideoAccess(std::shared_ptr<CClipBody> clip);
  ~VideoAccess() override;

  // Number of these objects alive in the process, for leak checks.
  static int LiveCount();

  // An implementation holds nothing itself.
  int SetImp(IVideoGetting* imp, CRefer* ref) override;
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

 // CRefer: the last release destroys the object.
  int GetRefCount() const override;
  void AddRef() override;
  void Release() override;

 private:
  // Reads one of the eleven plain properties, unless that query fails.
  int ReadOther(unsigned long& out, unsigned long value);

  int m_count;
  std::shared_ptr<CClipBody> m_clip;
};

}  // namespace hostsim

#endif  // HOSTSIM_VIDEO_ACCESS_H_
