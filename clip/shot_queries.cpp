// The facade's questions about one shot's 3D pairing and its clips. None of
// them needs the link manager.

#include <exception>

#include "camlink/link_if.h"
#include "port/host_adapters.h"

namespace {

namespace host = camlink::host;

// The answer of one query of the shot's 3D pair object; false without one.
bool AskPair(CShot& shot, bool (*query)(host::Pair3D&)) {
  host::Pair3D* pair = host::ShotPair(shot);
  return pair != nullptr && query(*pair);
}

int CountClips(q7_middle_clip_manager::CClipIterator& clips) {
  int count = 0;
  for (host::ListFirst(clips); !host::ListAtEnd(clips); host::ListNext(clips)) ++count;
  return count;
}

}  // namespace

bool CLinkIF::IsPlayable3DShot(CShot& shot) { return AskPair(shot, host::PairPlayable3D); }
bool CLinkIF::IsPairCompleteShot(CShot& shot) { return AskPair(shot, host::PairComplete); }
bool CLinkIF::IsLRCorrectShot(CShot& shot) { return AskPair(shot, host::PairLRCorrect); }
bool CLinkIF::IsConcludedOneSide(CShot& shot) {
  return AskPair(shot, host::PairConcludedOneSide);
}
bool CLinkIF::IsValidVersion(CShot& shot) { return AskPair(shot, host::PairValidVersion); }
bool CLinkIF::IsError(CShot& shot) { return AskPair(shot, host::PairError); }
bool CLinkIF::CanSalvage(CShot& shot) { return AskPair(shot, host::PairCanSalvage); }

// No shot counts as a 3D shot of its own; the host tells by the pair queries.
bool CLinkIF::Is3DShot(CShot&) { return false; }

int CLinkIF::GetClipList(CShot& shot, q7_middle_clip_manager::CClipIterator& clips,
                         LK_CLIPLIST_TYPE type) {
  try {
    host::Pair3D* pair = host::ShotPair(shot);
    if (type == LK_CLIPLIST_RIGHT) return pair != nullptr ? host::PairRightClips(*pair, clips) : -1;
    int result = shot.GetClipList(clips);
    if (type == LK_CLIPLIST_AUTO && pair != nullptr &&
        (host::ListEmpty(clips) || host::ListAtEnd(clips))) {
      result = host::PairRightClips(*pair, clips);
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
    host::Pair3D* pair = host::ShotPair(shot);
    if (pair != nullptr) {
      q7_middle_clip_manager::CClipIterator right;
      host::PairRightClips(*pair, right);
      count += CountClips(right);
    }
    return count;
  } catch (const std::exception&) {
    return 0;
  }
}
