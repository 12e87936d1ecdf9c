#ifndef HOSTLIB_CLIP_H_
#define HOSTLIB_CLIP_H_

// Clips of the host's clip library: the IClip handle that lists hand out, the
// CClip value that a handle fills, the iterator that lists fill, and the clip
// utility that reads a clip's frame rate.

#include <memory>
#include <string>
#include <vector>

#include "hostlib/host_api.h"

class CClip;
class CClipBody;
class IVideoGetting;

// A clip as a list holds it. Owned by the clip library; callers never free it.
class HOSTLIB_API IClip {
 public:
  virtual int GetClip(CClip& clip) = 0;          // fills `clip`; 0 on success
  virtual int GetName(std::string& name) = 0;    // 0 on success
 protected:
  virtual ~IClip() {}
};

// A filled clip. Copies refer to the same clip.
class HOSTLIB_API CClip {
 public:
  CClip();
  CClip(const CClip& other);
  CClip& operator=(const CClip& other);
  ~CClip();

  int GetDuration(unsigned long& duration);
  // 0 and 1: the camera's own cards; 2 and 3: the slave's cards on the master.
  int GetSlotNumber(unsigned long& slot);
  int GetName(std::string& name);
  // Hands the clip's video properties to an accessor (CVideoGetting).
  int GetVideoGetting(IVideoGetting& getter);

  // Clip-library side: the clip this value stands for (null when empty).
  const std::shared_ptr<CClipBody>& Body() const { return m_body; }
  void SetBody(std::shared_ptr<CClipBody> body);

 private:
  std::shared_ptr<CClipBody> m_body;
};

namespace q7_middle_clip_manager {

// An ordered list of clips, built empty and filled by the clip library.
class HOSTLIB_API CClipIterator {
 public:
  CClipIterator();

  void First();
  void Next();
  bool IsEnd() const;
  IClip* Current() const;  // null at the end
  bool IsEmpty() const;
  int Count() const;
  void Reverse();          // turns the list round and goes to its first clip

  // Clip-library side.
  void Clear();
  void Add(IClip* clip);

 private:
  std::vector<IClip*> m_clips;
  size_t m_pos;
};

}  // namespace q7_middle_clip_manager

// Reads clip-level properties.
class HOSTLIB_API CClipUtil {
 public:
  explicit CClipUtil(IClip* clip);
  // Frame-rate code of the clip and the flag beside it. 0 on success.
  int GetFrameRate(unsigned long& code, bool& flag);

 private:
  IClip* m_clip;
};

#endif  // HOSTLIB_CLIP_H_
