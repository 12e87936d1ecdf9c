// The facade's questions about one shot's 3D pairing and its clips. None of
// them needs the link manager.

#include <exception>

#include "camlink/link_if.h"
#include "port/host_sdk.h"

namespace {

// The answer of one query of the shot's 3D pair object; false without one.
bool AskPair(CShot& shot, bool (I3DPair::*query)()) {
  I3DPair* pair = shot.Get3DPair();
  return pair != nullptr && (pair->*query)();
}

int CountClips(q7_middle_clip_manager::CClipIterator& clips) {
  int count = 0;
  for (clips.First(); !clips.IsEnd(); clips.Next()) ++count;
  return count;
}

}  // namespace

bool CLinkIF::IsPlayable3DShot(CShot& shot) { return AskPair(shot, &I3DPair::IsPlayable3D); }
bool CLinkIF::IsPairCompleteShot(CShot& shot) { return AskPair(shot, &I3DPair::IsPairComplete); }
bool CLinkIF::IsLRCorrectShot(CShot& shot) { return AskPair(shot, &I3DPair::IsLRCorrect); }
bool CLinkIF::IsConcludedOneSide(CShot& shot) {
  return AskPair(shot, &I3DPair::IsConcludedOneSide);
}
bool CLinkIF::IsValidVersion(CShot& shot) { return AskPair(shot, &I3DPair::IsValidVersion); }
bool CLinkIF::IsError(CShot& shot) { return AskPair(shot, &I3DPair::IsError); }
bool CLinkIF::CanSalvage(CShot& shot) { return AskPair(shot, &I3DPair::CanSalvage); }

// No shot counts as a 3D shot of its own; the host tells by the pair queries.
bool CLinkIF::Is3DShot(CShot&) { return false; }

int CLinkIF::GetClipList(CShot& shot, q7_middle_clip_manager::CClipIterator& clips,
                         LK_CLIPLIST_TYPE type) {
  try {
    I3DPair* pair = shot.Get3DPair();
    if (type == LK_CLIPLIST_RIGHT) return pair != nullptr ? pair->GetRightClipList(clips) : -1;
    int result = shot.GetClipList(clips);
    if (type == LK_CLIPLIST_AUTO && pair != nullptr && (clips.IsEmpty() || clips.IsEnd())) {
      result = pair->GetRightClipList(clips);
    }
    return result;
  } catch (const std::exception&) {
    return -1;
  }
}

int CLinkIF::GetClipNum(CShot& shot) {
  try {
    q7_middle_clip_manager::CClipIterator own;
    shot.GetClipList(own);
    int count = CountClips(own);
    I3DPair* pair = shot.Get3DPair();
    if (pair != nullptr) {
      q7_middle_clip_manager::CClipIterator right;
      pair->GetRightClipList(right);
      count += CountClips(right);
    }
    return count;
  } catch (const std::exception&) {
    return 0;
  }
}
