#ifndef HOSTLIB_CLIP_H_
#define HOSTLIB_CLIP_H_

/// @file
/// Clips of the host's clip library: the IClip handle that lists hand out, the
/// CClip value that a handle fills, the iterator that lists fill, and the clip
/// utility that reads a clip's frame rate. Value types hold one opaque handle;
/// the host defines what it points to and every special member.

#include <string>

#include "hostlib/host_api.h"

class CClip;
class IVideoGetting;

/// A clip as a list holds it. Owned by the clip library; callers never free it.
class HOSTLIB_API IClip {
 public:
  /// Fills @p clip with this clip. @return 0 on success.
  virtual int GetClip(CClip& clip) = 0;
  /// The clip's name. @return 0 on success.
  virtual int GetName(std::string& name) = 0;

 protected:
  /// Clips are destroyed by the clip library only.
  virtual ~IClip() {}
};

/// A filled clip. Copies refer to the same clip; an empty value fails every
/// query.
class HOSTLIB_API CClip {
 public:
  /// An empty clip value.
  CClip();
  /// A value that refers to the clip @p other refers to.
  CClip(const CClip& other);
  /// Makes this value refer to the clip @p other refers to.
  CClip& operator=(const CClip& other);
  /// Drops this value's reference.
  ~CClip();

  /// The clip's length in frames. @return 0 on success.
  int GetDuration(unsigned long& duration);
  /// The clip's card slot: 0 and 1 the camera's own cards; 2 and 3 the
  /// slave's cards on the master. @return 0 on success.
  int GetSlotNumber(unsigned long& slot);
  /// The clip's name. @return 0 on success.
  int GetName(std::string& name);
  /// Hands the clip's video properties to an accessor (a CVideoGetting).
  /// @return 0 on success.
  int GetVideoGetting(IVideoGetting& getter);

 private:
  /// The in-memory host reaches its own handles; the contract does not.
  friend struct hostsim::HandleAccess;
  /// What the host keeps behind the value; defined by the host alone.
  class Handle;
  /// The host's clip reference; null in an empty value.
  Handle* m_handle;
};

namespace q7_middle_clip_manager {

/// An ordered list of clips with a position, built empty and filled by the
/// clip library. The IClip pointers it yields belong to the clip library.
class HOSTLIB_API CClipIterator {
 public:
  /// An empty list.
  CClipIterator();
  /// A list of the same clips at the same position.
  CClipIterator(const CClipIterator& other);
  /// Takes the clips and the position of @p other.
  CClipIterator& operator=(const CClipIterator& other);
  /// Frees the list (not the clips).
  ~CClipIterator();

  /// Goes to the first clip.
  void First();
  /// Goes to the next clip; stays at the end once there.
  void Next();
  /// True when past the last clip (at once for an empty list).
  bool IsEnd() const;
  /// The clip at the position; null at the end.
  IClip* Current() const;
  /// True when the list holds no clip.
  bool IsEmpty() const;
  /// The number of clips in the list.
  int Count() const;
  /// Turns the list round and goes to its (new) first clip.
  void Reverse();

 private:
  /// The in-memory host reaches its own handles; the contract does not.
  friend struct hostsim::HandleAccess;
  /// What the host keeps behind the value; defined by the host alone.
  class Handle;
  /// The host's list; null while empty.
  Handle* m_handle;
};

}  // namespace q7_middle_clip_manager

/// Reads clip-level properties of one clip handle.
class HOSTLIB_API CClipUtil {
 public:
  /// A utility for @p clip, which stays the clip library's.
  explicit CClipUtil(IClip* clip);
  /// Frees the utility (not the clip).
  ~CClipUtil();
  /// Not copied.
  CClipUtil(const CClipUtil&) = delete;
  /// Not assigned.
  CClipUtil& operator=(const CClipUtil&) = delete;

  /// Frame-rate code of the clip and the flag beside it. @return 0 on success.
  int GetFrameRate(unsigned long& code, bool& flag);

 private:
  /// The in-memory host reaches its own handles; the contract does not.
  friend struct hostsim::HandleAccess;
  /// What the host keeps behind the value; defined by the host alone.
  class Handle;
  /// The host's view of the clip.
  Handle* m_handle;
};

#endif  // HOSTLIB_CLIP_H_
