#ifndef HOSTLIB_SHOT_H_
#define HOSTLIB_SHOT_H_

/// @file
/// Shots of the host's clip library, their 3D pair objects and the shot
/// manager.

#include "hostlib/clip.h"
#include "hostlib/host_api.h"

/// The 3D pairing of a shot: its right-eye clips and seven yes/no queries.
/// Owned by the clip library; callers never free it.
class HOSTLIB_API I3DPair {
 public:
  /// The right-eye clips in shot order. @return 0 on success.
  virtual int GetRightClipList(q7_middle_clip_manager::CClipIterator& clips) = 0;
  /// The left-eye clips in shot order (not called by libcamlink).
  virtual int GetLeftClipList(q7_middle_clip_manager::CClipIterator& clips) = 0;
  /// True when left and right are the right way round.
  virtual bool IsLRCorrect() = 0;
  /// True when both sides of the pair are present.
  virtual bool IsPairComplete() = 0;
  /// True when the shot was concluded on one side only.
  virtual bool IsConcludedOneSide() = 0;
  /// True when the pair is in error.
  virtual bool IsError() = 0;
  /// True when the pair was recorded in a valid version.
  virtual bool IsValidVersion() = 0;
  /// True when the shot plays in 3D.
  virtual bool IsPlayable3D() = 0;
  /// True when the pair can be salvaged.
  virtual bool CanSalvage() = 0;

 protected:
  /// Pair objects are destroyed by the clip library only.
  virtual ~I3DPair() {}
};

/// A shot: a value type whose copies refer to the same shot. An empty value
/// has no clips and no 3D pair object.
class HOSTLIB_API CShot {
 public:
  /// An empty shot value.
  CShot();
  /// A value that refers to the shot @p other refers to.
  CShot(const CShot& other);
  /// Makes this value refer to the shot @p other refers to.
  CShot& operator=(const CShot& other);

  /// The shot's own clips in shot order. @return 0 on success.
  virtual int GetClipList(q7_middle_clip_manager::CClipIterator& clips) const;
  /// The shot's 3D pair object, or null; never freed by the caller.
  virtual I3DPair* Get3DPair() const;
  /// Drops this value's reference.
  virtual ~CShot();

 private:
  /// The in-memory host reaches its own handles; the contract does not.
  friend struct hostsim::HandleAccess;
  /// What the host keeps behind the value; defined by the host alone.
  class Handle;
  /// The host's shot reference; null in an empty value.
  Handle* m_handle;
};

/// Finds the shot a clip belongs to. Owned by the host.
class HOSTLIB_API CShotManager {
 public:
  /// Fills @p shot with the shot that holds @p clip. @return 0 when found.
  virtual int GetShot(CShot& shot, CClip& clip) = 0;
  /// Managers may be destroyed through this interface.
  virtual ~CShotManager() {}
};

#endif  // HOSTLIB_SHOT_H_
