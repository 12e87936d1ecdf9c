#ifndef HOSTLIB_ROOT_H_
#define HOSTLIB_ROOT_H_

/// @file
/// Card roots of the host's clip library and the search helpers they take.

#include <string>

#include "hostlib/clip.h"
#include "hostlib/host_api.h"

namespace q7_middle_clip_manager {

/// A condition on a clip, given to CRoot::Search.
class HOSTLIB_API ICondition {
 public:
  /// True when @p clip meets the condition.
  virtual bool IsMatch(IClip& clip) = 0;
  /// Conditions may be destroyed through this interface; defined (empty) by
  /// libcamlink.
  virtual ~ICondition();
};

/// An order of clips, given to CRoot::Search.
class HOSTLIB_API ICompare {
 public:
  /// True when @p a comes before @p b.
  virtual bool Compare(IClip& a, IClip& b) = 0;
  /// Orders may be destroyed through this interface; defined (empty) by
  /// libcamlink.
  virtual ~ICompare();
};

/// The clip library's standard clip order.
class HOSTLIB_API CClipCompare {
 public:
  /// True when @p a comes before @p b in the standard order.
  static bool IsLessThan(IClip& a, IClip& b);
};

/// The clips of the card in one slot. Owned by the host.
class HOSTLIB_API CRoot {
 public:
  /// Fills @p clip with the clip of that name. @return 0 when found.
  virtual int FindClip(const std::string& name, CClip& clip) = 0;
  /// Fills @p clip with the first clip, in @p order, that meets
  /// @p condition. @return 0 when found.
  virtual int Search(CClip& clip, ICondition& condition, ICompare& order) = 0;
  /// Roots may be destroyed through this interface.
  virtual ~CRoot() {}
};

}  // namespace q7_middle_clip_manager

#endif  // HOSTLIB_ROOT_H_
