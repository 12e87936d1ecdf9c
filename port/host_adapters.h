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

// The defaults that call the SDK are templates on the class they call (its
// argument fixes it): their bodies are compiled where the library calls them,
// after port/host_contract.cpp has checked the SDK, so an SDK that lacks an
// operation stops at the check's message rather than in this header.

#if !defined(CAMLINK_HOST_ADAPTS_CLIP_LIST)
// A clip list walked first to last. A yes/no answer may come as any integer
// (non-zero is yes); what a step answers is not used. The library holds its
// lists and shots non-const, so an SDK may declare these operations const or
// not, and a seam's adapters may take them either way.
template <class List>
inline void ListFirst(List& list) {
  list.First();
}
template <class List>
inline void ListNext(List& list) {
  list.Next();
}
template <class List>
inline bool ListAtEnd(List& list) {
  return list.IsEnd();
}
template <class List>
inline IClip* ListCurrent(List& list) {
  return list.Current();
}
template <class List>
inline bool ListEmpty(List& list) {
  return list.IsEmpty();
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CLIP_LAST)
// A list's last clip (null when it has none), reached by walking it: the walk
// is all an SDK's list is sure to offer. A seam whose list reaches its end at
// once may give a faster one. The list is left at its end.
template <class List>
inline IClip* ListLast(List& list) {
  IClip* last = nullptr;
  for (ListFirst(list); !ListAtEnd(list); ListNext(list)) last = ListCurrent(list);
  return last;
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CLIP_HANDLE)
// A clip handle fills a clip value and tells its name.
template <class Handle>
inline int HandleFill(Handle& handle, CClip& clip) {
  return handle.GetClip(clip);
}
template <class Handle>
inline int HandleName(Handle& handle, std::string& name) {
  return handle.GetName(name);
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
// A shot's 3D pair object (null without one) and the pair's operations.
template <class Shot>
inline Pair3D* ShotPair(Shot& shot) {
  return shot.Get3DPair();
}
template <class Pair>
inline int PairRightClips(Pair& pair, ClipList& clips) {
  return pair.GetRightClipList(clips);
}
template <class Pair>
inline bool PairLRCorrect(Pair& pair) {
  return pair.IsLRCorrect();
}
template <class Pair>
inline bool PairComplete(Pair& pair) {
  return pair.IsPairComplete();
}
template <class Pair>
inline bool PairConcludedOneSide(Pair& pair) {
  return pair.IsConcludedOneSide();
}
template <class Pair>
inline bool PairError(Pair& pair) {
  return pair.IsError();
}
template <class Pair>
inline bool PairValidVersion(Pair& pair) {
  return pair.IsValidVersion();
}
template <class Pair>
inline bool PairPlayable3D(Pair& pair) {
  return pair.IsPlayable3D();
}
template <class Pair>
inline bool PairCanSalvage(Pair& pair) {
  return pair.CanSalvage();
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_SHOT_MANAGER)
// The shot that holds a clip.
template <class Manager>
inline int ManagerFindShot(Manager& manager, CShot& shot, CClip& clip) {
  return manager.GetShot(shot, clip);
}
#endif

#if !defined(CAMLINK_HOST_ADAPTS_CARD_ROOT)
// A card's clip by name, and its first clip in an order that meets a
// condition.
template <class Root>
inline int RootFindClip(Root& root, const std::string& name, CClip& clip) {
  return root.FindClip(name, clip);
}
template <class Root>
inline int RootSearch(Root& root, CClip& clip, q7_middle_clip_manager::ICondition& condition,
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
// The result the SDK declares for each, looked up where the library builds
// one (after the check), not here.
template <class Derived, class T>
struct DependentOn {
  using type = T;
};
template <class Derived>
using ConditionOf = typename DependentOn<Derived, q7_middle_clip_manager::ICondition>::type;
template <class Derived>
using CompareOf = typename DependentOn<Derived, q7_middle_clip_manager::ICompare>::type;
template <class Derived>
using MatchResult =
    decltype(std::declval<ConditionOf<Derived>&>().IsMatch(std::declval<IClip&>()));
template <class Derived>
using CompareResult = decltype(std::declval<CompareOf<Derived>&>().Compare(
    std::declval<IClip&>(), std::declval<IClip&>()));
template <class Derived>
class ConditionBase : public q7_middle_clip_manager::ICondition {
 public:
  MatchResult<Derived> IsMatch(IClip& clip) override {
    return static_cast<MatchResult<Derived>>(static_cast<Derived&>(*this).Matches(clip));
  }
};
template <class Derived>
class CompareBase : public q7_middle_clip_manager::ICompare {
 public:
  CompareResult<Derived> Compare(IClip& a, IClip& b) override {
    return static_cast<CompareResult<Derived>>(static_cast<Derived&>(*this).Before(a, b));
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
