// Compile-time check of the host's clip library and logger as they come
// through the seam: every operation libcamlink calls by name must be declared
// with exactly the signature the library's calls were written against
// (parameter and return types, const-ness), the value types must offer the
// special members the library uses on its own stack, and the operations the
// library calls through the table must be virtual. The operations reached
// through the adapters (port/host_adapters.h) are checked as the adapters
// declare them, and, for each group left to its defaults, as the defaults call
// them. A host SDK that lacks an operation or declares it otherwise, or an
// adapter declared otherwise, stops the build with a message naming it.
//
// When an operation changes here, the host symbols the library imports change
// too: tests/package/host_imports.txt lists them. docs/host-integration.md
// holds a table of these checks (scripts/host_table.py keeps it in step).

#include <string>
#include <type_traits>
#include <utility>

#include "camlink/referer.h"
#include "port/host_adapters.h"
#include "port/host_sdk.h"

namespace {

// One check per operation: a detector that is true when `Class::Member`
// converts to exactly the member (or static) function pointer type given, and
// a static_assert naming the operation when it does not. The detector keeps a
// missing member from being a bare compile error.
#define CAMLINK_HOST_OPERATION(Id, Class, Member, ...)                                 \
  template <class T, class = void>                                                      \
  struct Offers##Id : std::false_type {};                                               \
  template <class T>                                                                    \
  struct Offers##Id<T, std::void_t<decltype(static_cast<__VA_ARGS__>(&T::Member))>>     \
      : std::true_type {};                                                              \
  static_assert(Offers##Id<Class>::value, "host operation " #Class "::" #Member         \
                                          " is missing or not declared as " #__VA_ARGS__)

// A static data member of type `Type`.
#define CAMLINK_HOST_CONSTANT(Id, Class, Member, Type)                                  \
  template <class T, class = void>                                                      \
  struct Offers##Id : std::false_type {};                                               \
  template <class T>                                                                    \
  struct Offers##Id<T, std::enable_if_t<std::is_same<decltype(T::Member), Type>::value>> \
      : std::true_type {};                                                              \
  static_assert(Offers##Id<Class>::value,                                               \
                "host constant " #Class "::" #Member " is missing or not a " #Type)

// One check per adapter: true when camlink::host::Name accepts the argument
// types given and answers exactly `Result`. Arg<V, T>() stands for a T,
// dependent on the detector's parameter so a mismatch is not a hard error.
template <class V, class T>
struct Dependent {
  using type = T;
};
template <class V, class T>
typename Dependent<V, T>::type Arg();

#define CAMLINK_HOST_ADAPTER(Id, Result, Name, Parameters, ...)                         \
  template <class V, class = void>                                                      \
  struct Adapts##Id : std::false_type {};                                               \
  template <class V>                                                                    \
  struct Adapts##Id<V, std::void_t<decltype(camlink::host::Name(__VA_ARGS__))>>         \
      : std::is_same<decltype(camlink::host::Name(__VA_ARGS__)), Result> {};            \
  static_assert(Adapts##Id<void>::value,                                                \
                "host adapter camlink::host::" #Name #Parameters " -> " #Result         \
                " is missing or not declared so (port/host_adapters.h, or "             \
                "camlink_host_adapters.h in the seam directory)")

using q7_middle_clip_manager::CClipCompare;
using q7_middle_clip_manager::CClipIterator;
using q7_middle_clip_manager::CRoot;
using q7_middle_clip_manager::ICompare;
using q7_middle_clip_manager::ICondition;
using ClipList = q7_middle_clip_manager::CClipIterator;

// The host logger (the link log).
CAMLINK_HOST_OPERATION(LogInstance, COutputLog, GetInstance, COutputLog* (*)());
CAMLINK_HOST_OPERATION(LogTrace, COutputLog, Trace,
                       void (COutputLog::*)(const char*, long, const char*));
CAMLINK_HOST_OPERATION(LogInfo, COutputLog, Info,
                       void (COutputLog::*)(const char*, long, const char*));
CAMLINK_HOST_OPERATION(LogWarn, COutputLog, Warn,
                       void (COutputLog::*)(const char*, long, const char*));
CAMLINK_HOST_OPERATION(LogError, COutputLog, Error,
                       void (COutputLog::*)(const char*, long, const char*));

// Clip handles and clip values.
CAMLINK_HOST_ADAPTER(HandleFill, int, HandleFill, (IClip&, CClip&), Arg<V, IClip&>(),
                     Arg<V, CClip&>());
CAMLINK_HOST_ADAPTER(HandleName, int, HandleName, (IClip&, std::string&), Arg<V, IClip&>(),
                     Arg<V, std::string&>());
#if !defined(CAMLINK_HOST_ADAPTS_CLIP_HANDLE)
CAMLINK_HOST_OPERATION(HandleGetClip, IClip, GetClip, int (IClip::*)(CClip&));
CAMLINK_HOST_OPERATION(HandleGetName, IClip, GetName, int (IClip::*)(std::string&));
#endif
CAMLINK_HOST_OPERATION(ClipDuration, CClip, GetDuration, int (CClip::*)(unsigned long&));
CAMLINK_HOST_OPERATION(ClipSlot, CClip, GetSlotNumber, int (CClip::*)(unsigned long&));
CAMLINK_HOST_OPERATION(ClipName, CClip, GetName, int (CClip::*)(std::string&));
CAMLINK_HOST_OPERATION(ClipVideo, CClip, GetVideoGetting, int (CClip::*)(IVideoGetting&));
static_assert(std::is_default_constructible<CClip>::value && std::is_destructible<CClip>::value,
              "host value CClip must be built empty and destroyed by the caller");

// Clip lists.
CAMLINK_HOST_ADAPTER(ListFirst, void, ListFirst, (CClipIterator&), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(ListNext, void, ListNext, (CClipIterator&), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(ListAtEnd, bool, ListAtEnd, (const CClipIterator&),
                     Arg<V, const ClipList&>());
CAMLINK_HOST_ADAPTER(ListCurrent, IClip*, ListCurrent, (const CClipIterator&),
                     Arg<V, const ClipList&>());
CAMLINK_HOST_ADAPTER(ListEmpty, bool, ListEmpty, (const CClipIterator&),
                     Arg<V, const ClipList&>());
CAMLINK_HOST_ADAPTER(ListReverse, void, ListReverse, (CClipIterator&), Arg<V, ClipList&>());
#if !defined(CAMLINK_HOST_ADAPTS_CLIP_LIST)
CAMLINK_HOST_OPERATION(ListFirstOp, q7_middle_clip_manager::CClipIterator, First,
                       void (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListNextOp, q7_middle_clip_manager::CClipIterator, Next,
                       void (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListIsEnd, q7_middle_clip_manager::CClipIterator, IsEnd,
                       bool (CClipIterator::*)() const);
CAMLINK_HOST_OPERATION(ListCurrentOp, q7_middle_clip_manager::CClipIterator, Current,
                       IClip* (CClipIterator::*)() const);
CAMLINK_HOST_OPERATION(ListIsEmpty, q7_middle_clip_manager::CClipIterator, IsEmpty,
                       bool (CClipIterator::*)() const);
CAMLINK_HOST_OPERATION(ListReverseOp, q7_middle_clip_manager::CClipIterator, Reverse,
                       void (CClipIterator::*)());
#endif
static_assert(std::is_default_constructible<CClipIterator>::value &&
                  std::is_destructible<CClipIterator>::value,
              "host value q7_middle_clip_manager::CClipIterator must be built empty and "
              "destroyed by the caller");

// Frame rate of a clip handle.
CAMLINK_HOST_OPERATION(UtilFrameRate, CClipUtil, GetFrameRate,
                       int (CClipUtil::*)(unsigned long&, bool&));
static_assert(std::is_constructible<CClipUtil, IClip*>::value &&
                  std::is_destructible<CClipUtil>::value,
              "host value CClipUtil must be built from an IClip* and destroyed by the caller");

// Card roots and searches.
CAMLINK_HOST_ADAPTER(RootFindClip, int, RootFindClip, (CRoot&, const std::string&, CClip&),
                     Arg<V, CRoot&>(), Arg<V, const std::string&>(), Arg<V, CClip&>());
CAMLINK_HOST_ADAPTER(RootSearch, int, RootSearch, (CRoot&, CClip&, ICondition&, ICompare&),
                     Arg<V, CRoot&>(), Arg<V, CClip&>(), Arg<V, ICondition&>(),
                     Arg<V, ICompare&>());
#if !defined(CAMLINK_HOST_ADAPTS_CARD_ROOT)
CAMLINK_HOST_OPERATION(RootFindClipOp, q7_middle_clip_manager::CRoot, FindClip,
                       int (CRoot::*)(const std::string&, CClip&));
CAMLINK_HOST_OPERATION(RootSearchOp, q7_middle_clip_manager::CRoot, Search,
                       int (CRoot::*)(CClip&, ICondition&, ICompare&));
#endif
CAMLINK_HOST_OPERATION(StandardOrder, q7_middle_clip_manager::CClipCompare, IsLessThan,
                       bool (*)(IClip&, IClip&));
static_assert(std::is_abstract<ICondition>::value && std::is_abstract<ICompare>::value,
              "host interfaces ICondition and ICompare are implemented by the library: "
              "their operations must be pure virtual");
static_assert(std::has_virtual_destructor<ICondition>::value &&
                  std::has_virtual_destructor<ICompare>::value &&
                  std::has_virtual_destructor<IVideoGetting>::value,
              "host interfaces ICondition, ICompare and IVideoGetting must declare a virtual "
              "destructor (libcamlink defines it)");

// The library's condition and order, built on the adapters' bases: each must
// be an ICondition (ICompare) that the library can build, its one operation
// answered by the derived class's Matches (Before).
struct ConditionProbe : camlink::host::ConditionBase<ConditionProbe> {
  bool Matches(IClip&) { return true; }
};
struct CompareProbe : camlink::host::CompareBase<CompareProbe> {
  bool Before(IClip&, IClip&) { return true; }
};
static_assert(std::is_base_of<ICondition, ConditionProbe>::value &&
                  !std::is_abstract<ConditionProbe>::value,
              "host adapter camlink::host::ConditionBase<Derived> must be an ICondition whose "
              "condition test calls Derived::Matches(IClip&)");
static_assert(std::is_base_of<ICompare, CompareProbe>::value &&
                  !std::is_abstract<CompareProbe>::value,
              "host adapter camlink::host::CompareBase<Derived> must be an ICompare whose "
              "comparison calls Derived::Before(IClip&, IClip&)");
#if !defined(CAMLINK_HOST_ADAPTS_SEARCH)
CAMLINK_HOST_OPERATION(ConditionIsMatch, q7_middle_clip_manager::ICondition, IsMatch,
                       bool (ICondition::*)(IClip&));
CAMLINK_HOST_OPERATION(CompareCompare, q7_middle_clip_manager::ICompare, Compare,
                       bool (ICompare::*)(IClip&, IClip&));
#endif

// Shots, 3D pair objects and the shot manager.
CAMLINK_HOST_OPERATION(ShotClipList, CShot, GetClipList,
                       int (CShot::*)(CClipIterator&) const);
static_assert(std::is_default_constructible<CShot>::value && std::is_destructible<CShot>::value,
              "host value CShot must be built empty and destroyed by the caller");
static_assert(std::is_copy_constructible<CShot>::value,
              "host value CShot must be copied by the caller");
CAMLINK_HOST_ADAPTER(ShotPair, I3DPair*, ShotPair, (const CShot&), Arg<V, const CShot&>());
CAMLINK_HOST_ADAPTER(PairRightClips, int, PairRightClips, (I3DPair&, CClipIterator&),
                     Arg<V, I3DPair&>(), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(PairLRCorrect, bool, PairLRCorrect, (I3DPair&), Arg<V, I3DPair&>());
CAMLINK_HOST_ADAPTER(PairComplete, bool, PairComplete, (I3DPair&), Arg<V, I3DPair&>());
CAMLINK_HOST_ADAPTER(PairConcludedOneSide, bool, PairConcludedOneSide, (I3DPair&),
                     Arg<V, I3DPair&>());
CAMLINK_HOST_ADAPTER(PairError, bool, PairError, (I3DPair&), Arg<V, I3DPair&>());
CAMLINK_HOST_ADAPTER(PairValidVersion, bool, PairValidVersion, (I3DPair&), Arg<V, I3DPair&>());
CAMLINK_HOST_ADAPTER(PairPlayable3D, bool, PairPlayable3D, (I3DPair&), Arg<V, I3DPair&>());
CAMLINK_HOST_ADAPTER(PairCanSalvage, bool, PairCanSalvage, (I3DPair&), Arg<V, I3DPair&>());
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
CAMLINK_HOST_OPERATION(Shot3DPair, CShot, Get3DPair, I3DPair* (CShot::*)() const);
CAMLINK_HOST_OPERATION(PairRightList, I3DPair, GetRightClipList,
                       int (I3DPair::*)(CClipIterator&));
CAMLINK_HOST_OPERATION(PairLRCorrectOp, I3DPair, IsLRCorrect, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairCompleteOp, I3DPair, IsPairComplete, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairOneSideOp, I3DPair, IsConcludedOneSide, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairErrorOp, I3DPair, IsError, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairValidVersionOp, I3DPair, IsValidVersion, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairPlayable3DOp, I3DPair, IsPlayable3D, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairCanSalvageOp, I3DPair, CanSalvage, bool (I3DPair::*)());
#endif
CAMLINK_HOST_ADAPTER(ManagerFindShot, int, ManagerFindShot, (CShotManager&, CShot&, CClip&),
                     Arg<V, CShotManager&>(), Arg<V, CShot&>(), Arg<V, CClip&>());
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_MANAGER)
CAMLINK_HOST_OPERATION(ManagerGetShot, CShotManager, GetShot,
                       int (CShotManager::*)(CShot&, CClip&));
#endif

// Video properties.
CAMLINK_HOST_OPERATION(VideoCodec, CVideoGetting, GetCodec, int (CVideoGetting::*)(CCodec&));
CAMLINK_HOST_OPERATION(VideoStart, CVideoGetting, GetStartTimecode,
                       int (CVideoGetting::*)(CTimecode&));
static_assert(std::is_base_of<CReferer<IVideoGetting>, CVideoGetting>::value,
              "host accessor CVideoGetting must be built on CReferer<IVideoGetting>");
static_assert(std::is_default_constructible<CVideoGetting>::value &&
                  std::is_destructible<CVideoGetting>::value,
              "host accessor CVideoGetting must be built empty and destroyed by the caller");
// The reference count as CReferer reaches it (CReferCount: by default
// CRefer's AddRef and Release).
template <class V, class = void>
struct CountsReferences : std::false_type {};
template <class V>
struct CountsReferences<
    V, std::void_t<decltype(CReferCount<typename Dependent<V, CRefer>::type>::AddRef(
                       Arg<V, CRefer&>())),
                   decltype(CReferCount<typename Dependent<V, CRefer>::type>::Release(
                       Arg<V, CRefer&>()))>> : std::true_type {};
static_assert(CountsReferences<void>::value,
              "host reference count CRefer: CReferCount<CRefer>::AddRef(CRefer&) and "
              "Release(CRefer&) must compile (by default CRefer::AddRef() and "
              "CRefer::Release(); specialize CReferCount<CRefer> where they are named otherwise)");
CAMLINK_HOST_OPERATION(ImpSet, IVideoGetting, SetImp,
                       int (IVideoGetting::*)(IVideoGetting*, CRefer*));

// Codecs and frame rates.
CAMLINK_HOST_ADAPTER(CodecFirst, unsigned char, CodecFirst, (const CCodec&),
                     Arg<V, const CCodec&>());
CAMLINK_HOST_ADAPTER(CodecSecond, unsigned char, CodecSecond, (const CCodec&),
                     Arg<V, const CCodec&>());
CAMLINK_HOST_ADAPTER(CodecWord, uint16_t, CodecWord, (const CCodec&), Arg<V, const CCodec&>());
CAMLINK_HOST_CONSTANT(CodecLumen25, CCodec, LUMEN25, const CCodec);
CAMLINK_HOST_CONSTANT(CodecLumen50, CCodec, LUMEN50, const CCodec);
CAMLINK_HOST_CONSTANT(CodecLumenHd, CCodec, LUMENHD, const CCodec);
CAMLINK_HOST_CONSTANT(CodecConsumerDv, CCodec, CONSUMER_DV, const CCodec);
CAMLINK_HOST_CONSTANT(CodecHqi720, CCodec, HQI_720, const CCodec);
CAMLINK_HOST_CONSTANT(CodecHqi1080, CCodec, HQI_1080, const CCodec);
static_assert(std::is_default_constructible<CCodec>::value && std::is_destructible<CCodec>::value,
              "host value CCodec must be built and destroyed by the caller");
CAMLINK_HOST_ADAPTER(FrameRateWhole, unsigned char, FrameRateWhole, (const CFrameRate&),
                     Arg<V, const CFrameRate&>());
static_assert(std::is_constructible<CFrameRate, unsigned long>::value &&
                  std::is_destructible<CFrameRate>::value,
              "host value CFrameRate must be built from a frame-rate code and destroyed by the "
              "caller");
// A free function: a missing one is a compile error that names it.
using ScanLineFunction = unsigned long (*)(const CCodec&, const CFrameRate&);
static_assert(std::is_same<decltype(static_cast<ScanLineFunction>(&GetScanLine)),
                           ScanLineFunction>::value,
              "host function GetScanLine(const CCodec&, const CFrameRate&) -> unsigned long");

// Timecodes.
CAMLINK_HOST_OPERATION(TcSetData, CTimecode, SetData, int (CTimecode::*)(unsigned char*));
CAMLINK_HOST_OPERATION(TcGetData, CTimecode, GetData, int (CTimecode::*)(unsigned char*) const);
CAMLINK_HOST_OPERATION(TcSetVideoStd, CTimecode, SetVideoStd, int (CTimecode::*)(unsigned long));
CAMLINK_HOST_OPERATION(TcIncrement, CTimecode, Increment, int (CTimecode::*)(long));
CAMLINK_HOST_OPERATION(TcTotalFrame, CTimecode, GetTotalFrame,
                       int (CTimecode::*)(unsigned long*) const);
CAMLINK_HOST_OPERATION(TcDropFlag, CTimecode, GetDropFlag, bool (CTimecode::*)());
CAMLINK_HOST_OPERATION(TcSetString, CTimecode, SetString,
                       int (CTimecode::*)(const std::string&));
CAMLINK_HOST_OPERATION(TcGetString, CTimecode, GetString,
                       int (CTimecode::*)(std::string&, bool) const);
static_assert(std::is_default_constructible<CTimecode>::value &&
                  std::is_destructible<CTimecode>::value,
              "host value CTimecode must be built and destroyed by the caller");

// The library calls these through the table (on objects the host made, or
// through the library's own CReferer): each must be virtual. A probe that
// overrides them fails to compile, naming the operation, when one is not.
#if !defined(CAMLINK_HOST_ADAPTS_CLIP_HANDLE)
struct VirtualInIClip : IClip {
  int GetClip(CClip&) override;
  int GetName(std::string&) override;
};
#endif
struct VirtualInCShot : CShot {
  int GetClipList(CClipIterator&) const override;
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
  I3DPair* Get3DPair() const override;
#endif
};
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
struct VirtualInI3DPair : I3DPair {
  int GetRightClipList(CClipIterator&) override;
  bool IsLRCorrect() override;
  bool IsPairComplete() override;
  bool IsConcludedOneSide() override;
  bool IsError() override;
  bool IsValidVersion() override;
  bool IsPlayable3D() override;
  bool CanSalvage() override;
};
#endif
#if !defined(CAMLINK_HOST_ADAPTS_CARD_ROOT)
struct VirtualInCRoot : CRoot {
  int FindClip(const std::string&, CClip&) override;
  int Search(CClip&, ICondition&, ICompare&) override;
};
#endif
#if !defined(CAMLINK_HOST_ADAPTS_SEARCH)
struct VirtualInICondition : ICondition {
  bool IsMatch(IClip&) override;
};
struct VirtualInICompare : ICompare {
  bool Compare(IClip&, IClip&) override;
};
#endif
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_MANAGER)
struct VirtualInCShotManager : CShotManager {
  int GetShot(CShot&, CClip&) override;
};
#endif
struct VirtualInIVideoGetting : IVideoGetting {
  int SetImp(IVideoGetting*, CRefer*) override;
};

#undef CAMLINK_HOST_OPERATION
#undef CAMLINK_HOST_CONSTANT
#undef CAMLINK_HOST_ADAPTER

}  // namespace
