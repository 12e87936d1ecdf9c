/*
 * Maps each operation libcamlink needs onto the renamed SDK's own names, so the SDK's headers can
 * stay unchanged. Each CAMLINK_HOST_ADAPTS_ macro marks one group as adapted here. The codec and
 * frame-rate accessors come from the included sdk adapters. Each inline function forwards one call
 * to the matching renamed member. The two class templates let a condition or an order be written
 * once and still override this SDK's renamed virtuals.
 */
#ifndef TESTSDK_RENAMED_CAMLINK_HOST_ADAPTERS_H_
#define TESTSDK_RENAMED_CAMLINK_HOST_ADAPTERS_H_

// libcamlink's needs mapped onto this SDK's own names. Every group is
// adapted here (the codec and frame rate as for the SDK as it is); the SDK's
// headers stay as they are.

#include <string>

#include "sdk/camlink_host_adapters.h"

#define CAMLINK_HOST_ADAPTS_CLIP_LIST
#define CAMLINK_HOST_ADAPTS_CLIP_LAST
#define CAMLINK_HOST_ADAPTS_CLIP_HANDLE
#define CAMLINK_HOST_ADAPTS_SHOT_PAIR
#define CAMLINK_HOST_ADAPTS_SHOT_MANAGER
#define CAMLINK_HOST_ADAPTS_CARD_ROOT
#define CAMLINK_HOST_ADAPTS_SEARCH

namespace camlink {
namespace host {

using ClipList = q7_middle_clip_manager::CClipIterator;

// The walk forwarders add nothing of their own, so the position and end rules are those of the
// SDK's list.
inline void ListFirst(ClipList& list) { list.Rewind(); }
inline void ListNext(ClipList& list) { list.Step(); }
inline bool ListAtEnd(const ClipList& list) { return list.PastLast(); }
inline IClip* ListCurrent(const ClipList& list) { return list.Here(); }
inline bool ListEmpty(const ClipList& list) { return list.HoldsNone(); }
// This list turns round in place: its last clip is then its current one.
inline IClip* ListLast(ClipList& list) {
  // The turn happens in place, so the caller's list stays reversed: a later ListFirst walk runs
  // from the last clip to the first.
  list.TurnRound();
  return list.Here();
}

inline int HandleFill(IClip& handle, CClip& clip) { return handle.FillClip(clip); }
inline int HandleName(IClip& handle, std::string& name) { return handle.Title(name); }

inline I3DPair* ShotPair(const CShot& shot) { return shot.Pairing(); }
inline int PairRightClips(I3DPair& pair, ClipList& clips) { return pair.RightEye(clips); }
// The pair queries already answer bool in this SDK, so each one hands its answer back unchanged.
inline bool PairLRCorrect(I3DPair& pair) { return pair.SidesRight(); }
inline bool PairComplete(I3DPair& pair) { return pair.Complete(); }
inline bool PairConcludedOneSide(I3DPair& pair) { return pair.OneSided(); }
inline bool PairError(I3DPair& pair) { return pair.Failed(); }
inline bool PairValidVersion(I3DPair& pair) { return pair.VersionOk(); }
inline bool PairPlayable3D(I3DPair& pair) { return pair.Plays3D(); }
inline bool PairCanSalvage(I3DPair& pair) { return pair.Salvageable(); }

inline int ManagerFindShot(CShotManager& manager, CShot& shot, CClip& clip) {
  return manager.ShotHolding(shot, clip);
}

inline int RootFindClip(q7_middle_clip_manager::CRoot& root, const std::string& name,
                        CClip& clip) {
  return root.ClipNamed(name, clip);
}
inline int RootSearch(q7_middle_clip_manager::CRoot& root, CClip& clip,
                      q7_middle_clip_manager::ICondition& condition,
                      q7_middle_clip_manager::ICompare& order) {
  return root.FirstWhere(clip, condition, order);
}

// The derived class supplies Matches or Before, and the static cast is sound only when Derived is
// the class that inherits from this base.
template <class Derived>
class ConditionBase : public q7_middle_clip_manager::ICondition {
 public:
  bool Accepts(IClip& clip) override { return static_cast<Derived&>(*this).Matches(clip); }
};
template <class Derived>
class CompareBase : public q7_middle_clip_manager::ICompare {
 public:
  bool Precedes(IClip& a, IClip& b) override {
    return static_cast<Derived&>(*this).Before(a, b);
  }
};

}  // namespace host
}  // namespace camlink

#endif  // TESTSDK_RENAMED_CAMLINK_HOST_ADAPTERS_H_
