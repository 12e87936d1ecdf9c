#ifndef HOSTSIM_CLIP_BODY_H_
#define HOSTSIM_CLIP_BODY_H_

// One clip of the in-memory clip library. The clip object is at once the
// IClip handle that lists hand out and the body that CClip values share.

#include <memory>
#include <string>
#include <vector>

#include "hostlib/clip.h"
#include "hostlib/host_api.h"
#include "hostlib/video.h"
#include "hostsim/faults.h"

namespace hostsim {

// What the video-property accessor reports for a clip. The frame count is the
// clip's duration.
struct VideoProperties {
  CCodec codec;
  unsigned long frameRateCode = 0x0100007C;  // 29.97 frames per second, 1080 lines
  bool frameRateFlag = false;
  unsigned char startTimecode[4] = {0, 0, 0, 0};
  unsigned char endTimecode[4] = {0, 0, 0, 0};
  unsigned long width = 1920;
  unsigned long height = 1080;
  unsigned long aspectRatio = 0;
  unsigned long bitRate = 0;
  unsigned long scanMode = 0;
  unsigned long chromaFormat = 0;
  unsigned long bitDepth = 8;
  unsigned long gopLength = 1;
};

}  // namespace hostsim

class CShotBody;

class HOSTLIB_API CClipBody : public IClip,
                              public hostsim::FaultSwitch,
                              public std::enable_shared_from_this<CClipBody> {
 public:
  // Cards make clips (hostsim::SimCard::AddClip); `slot` is the card's slot.
  CClipBody(const std::string& name, unsigned long slot, unsigned long duration);
  ~CClipBody() override;

  // IClip.
  int GetClip(CClip& clip) override;
  int GetName(std::string& name) override;

  const std::string& Name() const { return m_name; }
  unsigned long Slot() const { return m_slot; }
  unsigned long Duration() const { return m_duration; }
  hostsim::VideoProperties& Video() { return m_video; }
  const hostsim::VideoProperties& Video() const { return m_video; }

  // Builder setters, chainable.
  CClipBody& SetDuration(unsigned long duration);
  CClipBody& SetCodec(const CCodec& codec);
  CClipBody& SetFrameRate(unsigned long code, bool flag);
  CClipBody& SetStartTimecode(const unsigned char (&bytes)[4]);

  // The shots that hold this clip among their own clips, kept by the shots
  // themselves so that finding a clip's shot does not scan every shot.
  const std::vector<const CShotBody*>& Holders() const { return m_holders; }
  void AddHolder(const CShotBody* shot);
  void RemoveHolder(const CShotBody* shot);

 private:
  std::string m_name;
  unsigned long m_slot;
  unsigned long m_duration;
  hostsim::VideoProperties m_video;
  std::vector<const CShotBody*> m_holders;
};

namespace hostsim {
using SimClip = ::CClipBody;
}  // namespace hostsim

#endif  // HOSTSIM_CLIP_BODY_H_
