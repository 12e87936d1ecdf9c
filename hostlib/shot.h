#ifndef HOSTLIB_SHOT_H_
#define HOSTLIB_SHOT_H_

// Shots of the host's clip library, their 3D pair objects and the shot manager.

#include <memory>

#include "hostlib/clip.h"
#include "hostlib/host_api.h"

class CShotBody;

// The 3D pairing of a shot: its right-eye clips and seven yes/no queries.
// Owned by the clip library; callers never free it.
class HOSTLIB_API I3DPair {
 public:
  virtual int GetRightClipList(q7_middle_clip_manager::CClipIterator& clips) = 0;
  virtual int GetLeftClipList(q7_middle_clip_manager::CClipIterator& clips) = 0;
  virtual bool IsLRCorrect() = 0;
  virtual bool IsPairComplete() = 0;
  virtual bool IsConcludedOneSide() = 0;
  virtual bool IsError() = 0;
  virtual bool IsValidVersion() = 0;
  virtual bool IsPlayable3D() = 0;
  virtual bool CanSalvage() = 0;
 protected:
  virtual ~I3DPair() {}
};

// A shot: a value type whose copies refer to the same shot.
class HOSTLIB_API CShot {
 public:
  CShot();
  CShot(const CShot& other);
  CShot& operator=(const CShot& other);

  // The shot's own clips in shot order. 0 on success.
  virtual int GetClipList(q7_middle_clip_manager::CClipIterator& clips) const;
  // The shot's 3D pair object, or null.
  virtual I3DPair* Get3DPair() const;
  virtual ~CShot();

  // Clip-library side.
  const std::shared_ptr<CShotBody>& Body() const { return m_body; }
  void SetBody(std::shared_ptr<CShotBody> body);

 private:
  std::shared_ptr<CShotBody> m_body;
};

// Finds the shot a clip belongs to.
class HOSTLIB_API CShotManager {
 public:
  virtual int GetShot(CShot& shot, CClip& clip) = 0;  // 0 when found
  virtual ~CShotManager() {}
};

#endif  // HOSTLIB_SHOT_H_
