#ifndef HOSTSIM_SIM_SHOT_H_
#define HOSTSIM_SIM_SHOT_H_

// Shots of the in-memory clip library: a shot is its own clips in order and,
// for a 3D shot, a 3D pair object with the right-eye clips and seven answers.

#include <functional>
#include <memory>
#include <vector>

#include "hostlib/host_api.h"
#include "hostlib/shot.h"
#include "hostsim/clip_body.h"
#include "hostsim/faults.h"

namespace hostsim {

// The seven yes/no queries of a 3D pair object.
enum class PairQuery : int {
  kLRCorrect,
  kPairComplete,
  kConcludedOneSide,
  kError,
  kValidVersion,
  kPlayable3D,
  kCanSalvage,
  kCount
};

class HOSTLIB_API Sim3DPair : public I3DPair, public FaultSwitch {
 public:
  Sim3DPair();
  ~Sim3DPair() override;

  // Builder: right-eye (and, never read by the link, left-eye) clips in
  // order, and the answers of the seven queries (all false at first).
  Sim3DPair& AddRight(SimClip& clip);
  Sim3DPair& AddLeft(SimClip& clip);
  Sim3DPair& Set(PairQuery query, bool answer);
  // Runs `hook` in the caller's thread at every right clip list asked for,
  // before the list is given: a clip library as slow as the hook makes it
  // (null: none).
  Sim3DPair& OnRightClipList(std::function<void()> hook);

  int GetRightClipList(q7_middle_clip_manager::CClipIterator& clips) override;
  int GetLeftClipList(q7_middle_clip_manager::CClipIterator& clips) override;
  bool IsLRCorrect() override { return Answer(PairQuery::kLRCorrect); }
  bool IsPairComplete() override { return Answer(PairQuery::kPairComplete); }
  bool IsConcludedOneSide() override { return Answer(PairQuery::kConcludedOneSide); }
  bool IsError() override { return Answer(PairQuery::kError); }
  bool IsValidVersion() override { return Answer(PairQuery::kValidVersion); }
  bool IsPlayable3D() override { return Answer(PairQuery::kPlayable3D); }
  bool CanSalvage() override { return Answer(PairQuery::kCanSalvage); }

 private:
  bool Answer(PairQuery query) const { return m_answers[static_cast<int>(query)]; }

  std::function<void()> m_onRightClipList;
  std::vector<std::shared_ptr<SimClip>> m_right;
  std::vector<std::shared_ptr<SimClip>> m_left;
  bool m_answers[static_cast<int>(PairQuery::kCount)];
};

}  // namespace hostsim

// The body that CShot values share.
class HOSTLIB_API CShotBody : public hostsim::FaultSwitch {
 public:
  CShotBody();
  ~CShotBody();

  void AddClip(hostsim::SimClip& clip);
  // A place in the clip list where the iterator hands out no clip (null).
  void AddNullClip();
  bool Holds(const CClipBody* clip) const;
  int GetClipList(q7_middle_clip_manager::CClipIterator& clips) const;
  hostsim::Sim3DPair* Pair() const { return m_pair.get(); }
  hostsim::Sim3DPair& MakePair();

 private:
  std::vector<std::shared_ptr<CClipBody>> m_clips;
  std::unique_ptr<hostsim::Sim3DPair> m_pair;
};

namespace hostsim {

// A CShot with builder operations; copies (as CShot too) refer to the same
// shot. Example: SimShot shot; shot.Add(a).Add(b).AddRight(r1).AddRight(r2);
class HOSTLIB_API SimShot : public CShot {
 public:
  SimShot();  // a new shot without clips and without 3D pair object

  // Appends one of the shot's own clips.
  SimShot& Add(SimClip& clip);
  // Appends a place where the shot's clip iterator hands out a null clip.
  SimShot& AddNullClip();
  // Appends a right-eye clip; the 3D pair object is made on first use.
  SimShot& AddRight(SimClip& clip);
  // The 3D pair object, made on first use.
  Sim3DPair& Pair();

  // Failure switches of the shot's own clip list (Op::kOwnClipList).
  SimShot& Fail(Op op, int code = -1);
  SimShot& Heal(Op op);
};

}  // namespace hostsim

#endif  // HOSTSIM_SIM_SHOT_H_
