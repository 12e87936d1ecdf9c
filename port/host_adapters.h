#ifndef PORT_HOST_ADAPTERS_H_
#define PORT_HOST_ADAPTERS_H_

// The host operations that the library needs by what they do, not by a fixed
// name or layout: walking a clip list and taking its last clip, a clip
// handle's fill and name, a shot's 3D pair object and its queries, finding a
// shot or a clip, a card search with the library's own condition and order,
// and the bytes of a codec and a frame rate. Library sources reach them only
// through the functions below (namespace camlink::host), never by member name.
//
// The 3D pair class has no name of its own in the clip library's interface:
// the library knows it as camlink::host::Pair3D, by default the class I3DPair.
// A seam whose SDK calls it otherwise declares the alias itself and defines
// CAMLINK_HOST_NAMES_PAIR_3D.
//
// The defaults call the in-repo stand-in's member names and read a codec and
// a frame rate as laid out in memory: a codec is four bytes (first byte,
// second byte, 16-bit word in the machine's byte order), and a frame rate's
// first byte is its whole-number rate. A camera whose SDK names or lays these
// out otherwise puts camlink_host_adapters.h beside its camlink_host_sdk.h:
// it is read first, and every group it defines a CAMLINK_HOST_ADAPTS_<GROUP>
// macro for replaces that group's defaults below. The SDK's own headers stay
// as they are. port/host_contract.cpp checks each function's signature.

#include <stdint.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <utility>

#include "port/host_sdk.h"

#if defined(CAMLINK_HOST_ADAPTERS_EXTERNAL)
#include <camlink_host_adapters.h>
#endif

#if !defined(CAMLINK_HOST_NAMES_PAIR_3D)
// Declared here as well, so that a build against an SDK without a class of
// this name stops at the contract check's message, which says how to name
// the SDK's own.
class I3DPair;
#endif

namespace camlink {
namespace host {

// The clip list is named in the library's public interface
// (CLinkIF::GetClipList), so it is always the SDK's own class of that name.
using ClipList = q7_middle_clip_manager::CClipIterator;

#if !defined(CAMLINK_HOST_NAMES_PAIR_3D)
using Pair3D = ::I3DPair;
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CLIP_LIST)
// A clip list walked first to last. A yes/no answer may come as any integer
// (non-zero is yes); what a step answers is not used.
inline void ListFirst(ClipList& list) { list.First(); }
inline void ListNext(ClipList& list) { list.Next(); }
inline bool ListAtEnd(const ClipList& list) { return list.IsEnd(); }
inline IClip* ListCurrent(const ClipList& list) { return list.Current(); }
inline bool ListEmpty(const ClipList& list) { return list.IsEmpty(); }
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CLIP_LAST)
// A list's last clip (null when it has none), reached by walking it: the walk
// is all an SDK's list is sure to offer. A seam whose list reaches its end at
// once may give a faster one. The list is left at its end.
inline IClip* ListLast(ClipList& list) {
  IClip* last = nullptr;
  for (ListFirst(list); !ListAtEnd(list); ListNext(list)) last = ListCurrent(list);
  return last;
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CLIP_HANDLE)
// A clip handle fills a clip value and tells its name.
inline int HandleFill(IClip& handle, CClip& clip) { return handle.GetClip(clip); }
inline int HandleName(IClip& handle, std::string& name) { return handle.GetName(name); }
#endif

#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
// A shot's 3D pair object (null without one) and the pair's operations.
inline Pair3D* ShotPair(const CShot& shot) { return shot.Get3DPair(); }
inline int PairRightClips(Pair3D& pair, ClipList& clips) { return pair.GetRightClipList(clips); }
inline bool PairLRCorrect(Pair3D& pair) { return pair.IsLRCorrect(); }
inline bool PairComplete(Pair3D& pair) { return pair.IsPairComplete(); }
inline bool PairConcludedOneSide(Pair3D& pair) { return pair.IsConcludedOneSide(); }
inline bool PairError(Pair3D& pair) { return pair.IsError(); }
inline bool PairValidVersion(Pair3D& pair) { return pair.IsValidVersion(); }
inline bool PairPlayable3D(Pair3D& pair) { return pair.IsPlayable3D(); }
inline bool PairCanSalvage(Pair3D& pair) { return pair.CanSalvage(); }
#endif

#if !defined(CAMLINK_HOST_ADAPTS_SHOT_MANAGER)
// The shot that holds a clip.
inline int ManagerFindShot(CShotManager& manager, CShot& shot, CClip& clip) {
  return manager.GetShot(shot, clip);
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CARD_ROOT)
// A card's clip by name, and its first clip in an order that meets a
// condition.
inline int RootFindClip(q7_middle_clip_manager::CRoot& root, const std::string& name,
                        CClip& clip) {
  return root.FindClip(name, clip);
}
inline int RootSearch(q7_middle_clip_manager::CRoot& root, CClip& clip,
                      q7_middle_clip_manager::ICondition& condition,
                      q7_middle_clip_manager::ICompare& order) {
  return root.Search(clip, condition, order);
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_SEARCH)
// The library's conditions and orders: a Derived with
// `bool Matches(IClip&)` or `bool Before(IClip&, IClip&)` derives from these,
// which implement the host interface's one operation by calling it, with the
// result type the SDK declares (bool or an integer). No virtual operation is
// added to the host interface's table.
using MatchResult = decltype(std::declval<q7_middle_clip_manager::ICondition&>().IsMatch(
    std::declval<IClip&>()));
using CompareResult = decltype(std::declval<q7_middle_clip_manager::ICompare&>().Compare(
    std::declval<IClip&>(), std::declval<IClip&>()));
template <class Derived>
class ConditionBase : public q7_middle_clip_manager::ICondition {
 public:
  MatchResult IsMatch(IClip& clip) override {
    return static_cast<MatchResult>(static_cast<Derived&>(*this).Matches(clip));
  }
};
template <class Derived>
class CompareBase : public q7_middle_clip_manager::ICompare {
 public:
  CompareResult Compare(IClip& a, IClip& b) override {
    return static_cast<CompareResult>(static_cast<Derived&>(*this).Before(a, b));
  }
};
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CODEC)
// A codec as four bytes in memory: first byte, second byte, 16-bit word.
static_assert(sizeof(CCodec) == 4 && !std::is_polymorphic<CCodec>::value,
              "host value CCodec is read as four bytes (first byte, second byte, 16-bit word): "
              "lay it out so, or adapt CAMLINK_HOST_ADAPTS_CODEC in camlink_host_adapters.h");
inline unsigned char CodecFirst(const CCodec& codec) {
  unsigned char bytes[4];
  memcpy(bytes, static_cast<const void*>(&codec), sizeof bytes);
  return bytes[0];
}
inline unsigned char CodecSecond(const CCodec& codec) {
  unsigned char bytes[4];
  memcpy(bytes, static_cast<const void*>(&codec), sizeof bytes);
  return bytes[1];
}
inline uint16_t CodecWord(const CCodec& codec) {
  unsigned char bytes[4];
  memcpy(bytes, static_cast<const void*>(&codec), sizeof bytes);
  uint16_t word;
  memcpy(&word, bytes + 2, sizeof word);
  return word;
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_FRAME_RATE)
// A frame rate whose first byte in memory is the whole-number rate.
static_assert(!std::is_polymorphic<CFrameRate>::value,
              "host value CFrameRate is read by its first byte (the whole-number rate); a "
              "polymorphic CFrameRate begins with its table pointer: adapt "
              "CAMLINK_HOST_ADAPTS_FRAME_RATE in camlink_host_adapters.h");
inline unsigned char FrameRateWhole(const CFrameRate& rate) {
  unsigned char first;
  memcpy(&first, static_cast<const void*>(&rate), 1);
  return first;
}
#endif

}  // namespace host
}  // namespace camlink

#endif  // PORT_HOST_ADAPTERS_H_
