#ifndef HOSTLIB_ROOT_H_
#define HOSTLIB_ROOT_H_

// Card roots of the host's clip library and the search helpers they take.

#include <string>

#include "hostlib/clip.h"
#include "hostlib/host_api.h"

namespace q7_middle_clip_manager {

// A condition on a clip.
class HOSTLIB_API ICondition {
 public:
  virtual bool IsMatch(IClip& clip) = 0;
  virtual ~ICondition() {}
};

// An order of clips: true when a comes before b.
class HOSTLIB_API ICompare {
 public:
  virtual bool Compare(IClip& a, IClip& b) = 0;
  virtual ~ICompare() {}
};

// The clip library's standard clip order.
class HOSTLIB_API CClipCompare {
 public:
  static bool IsLessThan(IClip& a, IClip& b);
};

// The clips of the card in one slot.
class HOSTLIB_API CRoot {
 public:
  // Fills `clip` with the clip of that name. 0 when found.
  virtual int FindClip(const std::string& name, CClip& clip) = 0;
  // Fills `clip` with the first clip, in `order`, that meets `condition`.
  // 0 when found.
  virtual int Search(CClip& clip, ICondition& condition, ICompare& order) = 0;
  virtual ~CRoot() {}
};

}  // namespace q7_middle_clip_manager

#endif  // HOSTLIB_ROOT_H_
