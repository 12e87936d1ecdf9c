#ifndef HOSTSIM_HANDLES_H_
#define HOSTSIM_HANDLES_H_

// The in-memory host's way into its own value types. The clip library's
// contract (hostlib/) gives each value one opaque handle and nothing more;
// the objects behind the handles are this host's, and so are the operations
// that only a clip library performs: filling a clip value or a list, giving a
// timecode no data, making a codec from its bytes.

#include <stdint.h>

#include <memory>
#include <vector>

#include "hostlib/clip_library.h"

class CClipBody;
class CShotBody;

namespace hostsim {

struct HOSTLIB_API HandleAccess {
  // The clip or shot a value refers to (null when empty), and making it refer
  // to another one.
  static const std::shared_ptr<CClipBody>& Body(const CClip& clip);
  static void SetBody(CClip& clip, std::shared_ptr<CClipBody> body);
  static const std::shared_ptr<CShotBody>& Body(const CShot& shot);
  static void SetBody(CShot& shot, std::shared_ptr<CShotBody> body);

  // Replaces a list's clips and goes to its first one.
  static void Fill(q7_middle_clip_manager::CClipIterator& list, const std::vector<IClip*>& clips);

  // A timecode without data (a clip without a readable start timecode) until
  // SetData or SetString gives it some; reading its data, count or text and
  // stepping it fail meanwhile.
  static void ClearData(CTimecode& timecode);
  static unsigned long VideoStd(const CTimecode& timecode);

  static CCodec Codec(unsigned char first, unsigned char second, uint16_t word);
  static unsigned long Code(const CFrameRate& rate);
};

// Short forms for tests and tools.
inline const std::shared_ptr<CClipBody>& BodyOf(const CClip& clip) {
  return HandleAccess::Body(clip);
}
inline const std::shared_ptr<CShotBody>& BodyOf(const CShot& shot) {
  return HandleAccess::Body(shot);
}
inline CCodec MakeCodec(unsigned char first, unsigned char second, uint16_t word) {
  return HandleAccess::Codec(first, second, word);
}
inline unsigned long VideoStdOf(const CTimecode& timecode) {
  return HandleAccess::VideoStd(timecode);
}
inline void ClearData(CTimecode& timecode) { HandleAccess::ClearData(timecode); }
inline bool SameCodec(const CCodec& a, const CCodec& b) {
  return a.First() == b.First() && a.Second() == b.Second() && a.Word() == b.Word();
}

}  // namespace hostsim

#endif  // HOSTSIM_HANDLES_H_
