// Compile-time check of the host's clip library and logger as they come
// through the seam: every operation libcamlink calls by name must be declared
// with the parameters the library's calls were written against (types and
// const-ness), a result the library can use, and, where the library builds
// the value on its own stack, the special members it uses; the operations
// the library calls through the table must be virtual. The operations reached
// through the adapters (port/host_adapters.h) are checked as the adapters
// declare them, and, for each group left to its defaults, as the defaults call
// them. A host SDK that lacks an operation or declares it otherwise, or an
// adapter declared otherwise, stops the build with a message naming it.
//
// A result, and the logger's line, is written below as the library needs it:
// a type by name where it must be exactly that type, else one of
//   BoolOrInteger   a yes/no answer: bool or any integer type, non-zero is yes
//   Integer         a result code (0 for success) or count: any integer type
//   IntegerTo1080   a count of scan lines: an integer type that holds 1080
//   IntegerTo32767  the logger's line: an integer type that holds 32767
//   AnyResult       not used by the library: any type, void included
// (the library's source files are far shorter than 32767 lines; a longer
// one would reach the logger as the type's largest value).
//
// When an operation changes here, the host symbols the library imports change
// too: tests/package/host_imports.txt lists them. docs/host-integration.md
// holds a table of these checks (scripts/host_table.py keeps it in step).

#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "camlink/referer.h"
#include "port/host_adapters.h"
#include "port/host_sdk.h"

namespace {

// The results (and the logger's line) the library accepts in more than one
// type. They are never complete: they only stand in a written signature.
struct BoolOrInteger;
struct Integer;
struct IntegerTo1080;
struct IntegerTo32767;
struct AnyResult;

template <class Written, class Declared>
struct Fits : std::is_same<Written, Declared> {};
template <class Declared>
struct Fits<BoolOrInteger, Declared> : std::is_integral<Declared> {};
// A code may also come as an unscoped enumeration (0 for success): the
// library compares it with 0 and keeps it in an int.
template <class Declared>
struct Fits<Integer, Declared>
    : std::integral_constant<bool, (std::is_integral<Declared>::value &&
                                    !std::is_same<Declared, bool>::value) ||
                                       (std::is_enum<Declared>::value &&
                                        std::is_convertible<Declared, int>::value)> {};
template <class Declared, long long Most,
          bool = std::is_integral<Declared>::value && !std::is_same<Declared, bool>::value>
struct HoldsUpTo : std::false_type {};
template <class Declared, long long Most>
struct HoldsUpTo<Declared, Most, true>
    : std::integral_constant<bool, static_cast<unsigned long long>(
                                       std::numeric_limits<Declared>::max()) >=
                                       static_cast<unsigned long long>(Most)> {};
template <class Declared>
struct Fits<IntegerTo1080, Declared> : HoldsUpTo<Declared, 1080> {};
template <class Declared>
struct Fits<IntegerTo32767, Declared> : HoldsUpTo<Declared, 32767> {};
template <class Declared>
struct Fits<AnyResult, Declared> : std::true_type {};

// What a declaration turned out to be: its result and the class that
// declares it (void for a static or free function).
template <class Result, class Owner>
struct Found {};
// A logger level as declared: its result, its class (void for a static
// level) and its three parameters.
template <class Result, class Owner, class Text, class Line, class Message>
struct FoundLevel {};

// A written signature, `Result (Class::*)(Parameters...) [const]` or
// `Result (*)(Parameters...)`: Deduce takes the address of a declaration
// with exactly those parameters (of an overload set, the one that has them)
// and tells what it found. Where the library calls an operation on an object
// it holds non-const, a const operation serves as well: DeduceConst finds
// that one, separately, so an SDK that declares both is not ambiguous.
template <class Signature>
struct Written;
template <class Result, class Class, class... Parameters>
struct Written<Result (Class::*)(Parameters...)> {
  template <class R, class C>
  static Found<R, C> Deduce(R (C::*)(Parameters...));
  template <class R, class C>
  static Found<R, C> DeduceConst(R (C::*)(Parameters...) const);
};
template <class Result, class Class, class... Parameters>
struct Written<Result (Class::*)(Parameters...) const> {
  template <class R, class C>
  static Found<R, C> Deduce(R (C::*)(Parameters...) const);
  template <class R, class C>
  static Found<R, C> DeduceConst(R (C::*)(Parameters...) const);
};
template <class Result, class... Parameters>
struct Written<Result (*)(Parameters...)> {
  template <class R>
  static Found<R, void> Deduce(R (*)(Parameters...));
  template <class R>
  static Found<R, void> DeduceConst(R (*)(Parameters...));
};
// A logger level: a text, a line and a message. The library passes the text
// and the message as const char* and the line as an integer: the level may
// take them in any types they convert to, the line in any integer type that
// fits, on the instance (const or not) or as a static level.
template <class Result, class Class>
struct Written<Result (Class::*)(const char*, IntegerTo32767, const char*)> {
  template <class R, class C, class Text, class Line, class Message>
  static FoundLevel<R, C, Text, Line, Message> Deduce(R (C::*)(Text, Line, Message));
  template <class R, class C, class Text, class Line, class Message>
  static FoundLevel<R, C, Text, Line, Message> DeduceConst(R (C::*)(Text, Line, Message) const);
  template <class R, class Text, class Line, class Message>
  static FoundLevel<R, void, Text, Line, Message> DeduceStatic(R (*)(Text, Line, Message));
};

// A class of its own or one it derives from.
template <class C, class T>
struct DeclaredFor : std::integral_constant<bool, std::is_void<C>::value ||
                                                      std::is_base_of<C, T>::value> {};

template <class Signature, class Class, class Declared>
struct Matches;
template <class Result, class Class, class... Parameters, class T, class R, class C>
struct Matches<Result (Class::*)(Parameters...), T, Found<R, C>>
    : std::integral_constant<bool, Fits<Result, R>::value && std::is_base_of<C, T>::value> {};
template <class Result, class Class, class... Parameters, class T, class R, class C>
struct Matches<Result (Class::*)(Parameters...) const, T, Found<R, C>>
    : std::integral_constant<bool, Fits<Result, R>::value && std::is_base_of<C, T>::value> {};
template <class Result, class... Parameters, class T, class R>
struct Matches<Result (*)(Parameters...), T, Found<R, void>> : Fits<Result, R> {};
template <class Result, class Class, class T, class R, class C, class Text, class Line,
          class Message>
struct Matches<Result (Class::*)(const char*, IntegerTo32767, const char*), T,
               FoundLevel<R, C, Text, Line, Message>>
    : std::integral_constant<bool, Fits<Result, R>::value && DeclaredFor<C, T>::value &&
                                       std::is_convertible<const char*, Text>::value &&
                                       std::is_convertible<const char*, Message>::value &&
                                       Fits<IntegerTo32767, std::decay_t<Line>>::value> {};

// One check per operation: detectors that are true when `Class::Member` is
// declared as the signature given (or, DeduceConst, as its const form), and
// a static_assert naming the operation when none is. The detectors keep a
// missing member from being a bare compile error.
#define CAMLINK_HOST_DETECTOR(Detector, Deduction, Member, ...)                             \
  template <class T, class = void>                                                          \
  struct Detector : std::false_type {};                                                     \
  template <class T>                                                                        \
  struct Detector<T, std::void_t<decltype(Written<__VA_ARGS__>::Deduction(&T::Member))>>    \
      : Matches<__VA_ARGS__, T, decltype(Written<__VA_ARGS__>::Deduction(&T::Member))> {}
#define CAMLINK_HOST_OPERATION(Id, Class, Member, ...)                                    \
  CAMLINK_HOST_DETECTOR(Offers##Id, Deduce, Member, __VA_ARGS__);                          \
  CAMLINK_HOST_DETECTOR(OffersConst##Id, DeduceConst, Member, __VA_ARGS__);                \
  constexpr bool Checked##Id = Offers##Id<Class>::value || OffersConst##Id<Class>::value; \
  static_assert(Checked##Id, "host operation " #Class "::" #Member                         \
                             " is missing or not declared as " #__VA_ARGS__)
// A logger level, which may also be static.
#define CAMLINK_HOST_LEVEL(Id, Member, ...)                                               \
  CAMLINK_HOST_DETECTOR(Offers##Id, Deduce, Member, __VA_ARGS__);                          \
  CAMLINK_HOST_DETECTOR(OffersConst##Id, DeduceConst, Member, __VA_ARGS__);                \
  CAMLINK_HOST_DETECTOR(OffersStatic##Id, DeduceStatic, Member, __VA_ARGS__);              \
  static_assert(Offers##Id<COutputLog>::value || OffersConst##Id<COutputLog>::value ||     \
                    OffersStatic##Id<COutputLog>::value,                                   \
                "host operation COutputLog::" #Member " is missing or not declared as "    \
                #__VA_ARGS__ " (the text and the message of any type a const char* "       \
                "converts to, the line of an integer type that holds 32767)")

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
using camlink::host::Pair3D;

// The host logger (the link log).
CAMLINK_HOST_OPERATION(LogInstance, COutputLog, GetInstance, COutputLog* (*)());
CAMLINK_HOST_LEVEL(LogTrace, Trace,
                   AnyResult (COutputLog::*)(const char*, IntegerTo32767, const char*));
CAMLINK_HOST_LEVEL(LogInfo, Info,
                   AnyResult (COutputLog::*)(const char*, IntegerTo32767, const char*));
CAMLINK_HOST_LEVEL(LogWarn, Warn,
                   AnyResult (COutputLog::*)(const char*, IntegerTo32767, const char*));
CAMLINK_HOST_LEVEL(LogError, Error,
                   AnyResult (COutputLog::*)(const char*, IntegerTo32767, const char*));

// Clip handles and clip values.
CAMLINK_HOST_ADAPTER(HandleFill, int, HandleFill, (IClip&, CClip&), Arg<V, IClip&>(),
                     Arg<V, CClip&>());
CAMLINK_HOST_ADAPTER(HandleName, int, HandleName, (IClip&, std::string&), Arg<V, IClip&>(),
                     Arg<V, std::string&>());
#if !defined(CAMLINK_HOST_ADAPTS_CLIP_HANDLE)
CAMLINK_HOST_OPERATION(HandleGetClip, IClip, GetClip, Integer (IClip::*)(CClip&));
CAMLINK_HOST_OPERATION(HandleGetName, IClip, GetName, Integer (IClip::*)(std::string&));
#endif
CAMLINK_HOST_OPERATION(ClipDuration, CClip, GetDuration, Integer (CClip::*)(unsigned long&));
CAMLINK_HOST_OPERATION(ClipSlot, CClip, GetSlotNumber, Integer (CClip::*)(unsigned long&));
CAMLINK_HOST_OPERATION(ClipName, CClip, GetName, Integer (CClip::*)(std::string&));
CAMLINK_HOST_OPERATION(ClipVideo, CClip, GetVideoGetting, Integer (CClip::*)(IVideoGetting&));
static_assert(std::is_default_constructible<CClip>::value && std::is_destructible<CClip>::value,
              "host value CClip must be built empty and destroyed by the caller");

// Clip lists.
CAMLINK_HOST_ADAPTER(ListFirst, void, ListFirst, (CClipIterator&), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(ListNext, void, ListNext, (CClipIterator&), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(ListAtEnd, bool, ListAtEnd, (CClipIterator&), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(ListCurrent, IClip*, ListCurrent, (CClipIterator&), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(ListEmpty, bool, ListEmpty, (CClipIterator&), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(ListLast, IClip*, ListLast, (CClipIterator&), Arg<V, ClipList&>());
#if !defined(CAMLINK_HOST_ADAPTS_CLIP_LIST)
CAMLINK_HOST_OPERATION(ListFirstOp, q7_middle_clip_manager::CClipIterator, First,
                       AnyResult (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListNextOp, q7_middle_clip_manager::CClipIterator, Next,
                       AnyResult (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListIsEnd, q7_middle_clip_manager::CClipIterator, IsEnd,
                       BoolOrInteger (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListCurrentOp, q7_middle_clip_manager::CClipIterator, Current,
                       IClip* (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListIsEmpty, q7_middle_clip_manager::CClipIterator, IsEmpty,
                       BoolOrInteger (CClipIterator::*)());
#endif
static_assert(std::is_default_constructible<CClipIterator>::value &&
                  std::is_destructible<CClipIterator>::value,
              "host value q7_middle_clip_manager::CClipIterator must be built empty and "
              "destroyed by the caller");

// Frame rate of a clip handle.
CAMLINK_HOST_OPERATION(UtilFrameRate, CClipUtil, GetFrameRate,
                       Integer (CClipUtil::*)(unsigned long&, bool&));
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
                       Integer (CRoot::*)(const std::string&, CClip&));
CAMLINK_HOST_OPERATION(RootSearchOp, q7_middle_clip_manager::CRoot, Search,
                       Integer (CRoot::*)(CClip&, ICondition&, ICompare&));
#endif
CAMLINK_HOST_OPERATION(StandardOrder, q7_middle_clip_manager::CClipCompare, IsLessThan,
                       BoolOrInteger (*)(IClip&, IClip&));
static_assert(std::is_abstract<ICondition>::value && std::is_abstract<ICompare>::value,
              "host interfaces ICondition and ICompare are implemented by the library: "
              "their operations must be pure virtual");
static_assert(std::has_virtual_destructor<ICondition>::value &&
                  std::has_virtual_destructor<ICompare>::value &&
                  std::has_virtual_destructor<IVideoGetting>::value,
              "host interfaces ICondition, ICompare and IVideoGetting must declare a virtual "
              "destructor (libcamlink defines it)");

#if !defined(CAMLINK_HOST_ADAPTS_SEARCH)
CAMLINK_HOST_OPERATION(ConditionIsMatch, q7_middle_clip_manager::ICondition, IsMatch,
                       BoolOrInteger (ICondition::*)(IClip&));
CAMLINK_HOST_OPERATION(CompareCompare, q7_middle_clip_manager::ICompare, Compare,
                       BoolOrInteger (ICompare::*)(IClip&, IClip&));
constexpr bool kSearchChecked = CheckedConditionIsMatch && CheckedCompareCompare;
#else
constexpr bool kSearchChecked = true;
#endif

// Shots, 3D pair objects and the shot manager.
CAMLINK_HOST_OPERATION(ShotClipList, CShot, GetClipList,
                       Integer (CShot::*)(CClipIterator&) const);
static_assert(std::is_default_constructible<CShot>::value && std::is_destructible<CShot>::value,
              "host value CShot must be built empty and destroyed by the caller");
static_assert(std::is_copy_constructible<CShot>::value,
              "host value CShot must be copied by the caller");
template <class T, class = void>
struct IsComplete : std::false_type {};
template <class T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};
static_assert(IsComplete<Pair3D>::value,
              "host 3D pair class I3DPair is not declared: where the SDK calls it otherwise, "
              "camlink_host_adapters.h in the seam directory defines CAMLINK_HOST_NAMES_PAIR_3D "
              "and declares camlink::host::Pair3D as an alias of it");
CAMLINK_HOST_ADAPTER(ShotPair, Pair3D*, ShotPair, (CShot&), Arg<V, CShot&>());
CAMLINK_HOST_ADAPTER(PairRightClips, int, PairRightClips, (Pair3D&, CClipIterator&),
                     Arg<V, Pair3D&>(), Arg<V, ClipList&>());
CAMLINK_HOST_ADAPTER(PairLRCorrect, bool, PairLRCorrect, (Pair3D&), Arg<V, Pair3D&>());
CAMLINK_HOST_ADAPTER(PairComplete, bool, PairComplete, (Pair3D&), Arg<V, Pair3D&>());
CAMLINK_HOST_ADAPTER(PairConcludedOneSide, bool, PairConcludedOneSide, (Pair3D&),
                     Arg<V, Pair3D&>());
CAMLINK_HOST_ADAPTER(PairError, bool, PairError, (Pair3D&), Arg<V, Pair3D&>());
CAMLINK_HOST_ADAPTER(PairValidVersion, bool, PairValidVersion, (Pair3D&), Arg<V, Pair3D&>());
CAMLINK_HOST_ADAPTER(PairPlayable3D, bool, PairPlayable3D, (Pair3D&), Arg<V, Pair3D&>());
CAMLINK_HOST_ADAPTER(PairCanSalvage, bool, PairCanSalvage, (Pair3D&), Arg<V, Pair3D&>());
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
CAMLINK_HOST_OPERATION(Shot3DPair, CShot, Get3DPair, Pair3D* (CShot::*)());
CAMLINK_HOST_OPERATION(PairRightList, Pair3D, GetRightClipList,
                       Integer (Pair3D::*)(CClipIterator&));
CAMLINK_HOST_OPERATION(PairLRCorrectOp, Pair3D, IsLRCorrect, BoolOrInteger (Pair3D::*)());
CAMLINK_HOST_OPERATION(PairCompleteOp, Pair3D, IsPairComplete, BoolOrInteger (Pair3D::*)());
CAMLINK_HOST_OPERATION(PairOneSideOp, Pair3D, IsConcludedOneSide, BoolOrInteger (Pair3D::*)());
CAMLINK_HOST_OPERATION(PairErrorOp, Pair3D, IsError, BoolOrInteger (Pair3D::*)());
CAMLINK_HOST_OPERATION(PairValidVersionOp, Pair3D, IsValidVersion, BoolOrInteger (Pair3D::*)());
CAMLINK_HOST_OPERATION(PairPlayable3DOp, Pair3D, IsPlayable3D, BoolOrInteger (Pair3D::*)());
CAMLINK_HOST_OPERATION(PairCanSalvageOp, Pair3D, CanSalvage, BoolOrInteger (Pair3D::*)());
#endif
CAMLINK_HOST_ADAPTER(ManagerFindShot, int, ManagerFindShot, (CShotManager&, CShot&, CClip&),
                     Arg<V, CShotManager&>(), Arg<V, CShot&>(), Arg<V, CClip&>());
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_MANAGER)
CAMLINK_HOST_OPERATION(ManagerGetShot, CShotManager, GetShot,
                       Integer (CShotManager::*)(CShot&, CClip&));
#endif

// Video properties.
CAMLINK_HOST_OPERATION(VideoCodec, CVideoGetting, GetCodec, Integer (CVideoGetting::*)(CCodec&));
CAMLINK_HOST_OPERATION(VideoStart, CVideoGetting, GetStartTimecode,
                       Integer (CVideoGetting::*)(CTimecode&));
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
              "CRefer::Release(); where they are named otherwise, specialize "
              "CReferCount<CRefer> in camlink_host_refer.h in the seam directory)");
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
// A free function, found as the library's call finds it: its result is a
// count of scan lines.
template <class V, class = void>
struct CountsScanLines : std::false_type {};
template <class V>
struct CountsScanLines<V, std::void_t<decltype(GetScanLine(Arg<V, const CCodec&>(),
                                                           Arg<V, const CFrameRate&>()))>>
    : Fits<IntegerTo1080, decltype(GetScanLine(Arg<V, const CCodec&>(),
                                               Arg<V, const CFrameRate&>()))> {};
static_assert(CountsScanLines<void>::value,
              "host function GetScanLine(const CCodec&, const CFrameRate&) is missing or its "
              "result is not an integer type that holds 1080 (IntegerTo1080)");

// Timecodes.
CAMLINK_HOST_OPERATION(TcSetData, CTimecode, SetData, Integer (CTimecode::*)(unsigned char*));
CAMLINK_HOST_OPERATION(TcGetData, CTimecode, GetData, Integer (CTimecode::*)(unsigned char*) const);
CAMLINK_HOST_OPERATION(TcSetVideoStd, CTimecode, SetVideoStd, AnyResult (CTimecode::*)(unsigned long));
CAMLINK_HOST_OPERATION(TcIncrement, CTimecode, Increment, Integer (CTimecode::*)(long));
CAMLINK_HOST_OPERATION(TcTotalFrame, CTimecode, GetTotalFrame,
                       Integer (CTimecode::*)(unsigned long*) const);
CAMLINK_HOST_OPERATION(TcDropFlag, CTimecode, GetDropFlag, BoolOrInteger (CTimecode::*)());
CAMLINK_HOST_OPERATION(TcSetString, CTimecode, SetString,
                       Integer (CTimecode::*)(const std::string&));
CAMLINK_HOST_OPERATION(TcGetString, CTimecode, GetString,
                       Integer (CTimecode::*)(std::string&, bool) const);
static_assert(std::is_default_constructible<CTimecode>::value &&
                  std::is_destructible<CTimecode>::value,
              "host value CTimecode must be built and destroyed by the caller");

// A probe is built only once the operations it names have passed their
// checks above (the build has stopped with their message otherwise), so a
// refused declaration is reported once, by name.
struct NoProbe {};
template <class Checked, class Class>
using Probed = typename Dependent<Checked, Class>::type;
// Completing the chosen probe builds it. `Probe` names a class template.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define CAMLINK_HOST_PROBE(Probe, checked) \
  static_assert(IsComplete<std::conditional_t<(checked), Probe<void>, NoProbe>>::value, "probed")
// NOLINTEND(bugprone-macro-parentheses)

// The library's condition and order, built on the adapters' bases: each must
// be an ICondition (ICompare) that the library can build, its one operation
// answered by the derived class's Matches (Before).
template <class Checked>
struct ConditionProbe : camlink::host::ConditionBase<ConditionProbe<Checked>> {
  bool Matches(IClip&) { return true; }
};
template <class Checked>
struct CompareProbe : camlink::host::CompareBase<CompareProbe<Checked>> {
  bool Before(IClip&, IClip&) { return true; }
};
template <class Probe, class Interface>
struct Implements
    : std::integral_constant<bool, std::is_base_of<Interface, Probe>::value &&
                                       !std::is_abstract<Probe>::value> {};
template <class Interface>
struct Implements<NoProbe, Interface> : std::true_type {};
static_assert(Implements<std::conditional_t<kSearchChecked, ConditionProbe<void>, NoProbe>,
                         ICondition>::value,
              "host adapter camlink::host::ConditionBase<Derived> must be an ICondition whose "
              "condition test calls Derived::Matches(IClip&)");
static_assert(Implements<std::conditional_t<kSearchChecked, CompareProbe<void>, NoProbe>,
                         ICompare>::value,
              "host adapter camlink::host::CompareBase<Derived> must be an ICompare whose "
              "comparison calls Derived::Before(IClip&, IClip&)");

// The library calls these through the table (on objects the host made, or
// through the library's own CReferer): each must be virtual. A probe that
// overrides them, with the result the SDK declares, fails to compile when one
// is not; the compiler's message shows the probe's line, which says so and
// what the seam may do instead.
// NOLINTNEXTLINE(bugprone-macro-parentheses): `call` is a member call, written after the dot
#define CAMLINK_RESULT_OF(Class, call) decltype(std::declval<Class&>().call)
#if !defined(CAMLINK_HOST_ADAPTS_CLIP_HANDLE)
template <class Checked>
struct VirtualInIClip : Probed<Checked, IClip> {
  using Base = Probed<Checked, IClip>;
  CAMLINK_RESULT_OF(Base, GetClip(std::declval<CClip&>()))
  GetClip(CClip&) override;  // host operation: must be virtual, or adapt CLIP_HANDLE
  CAMLINK_RESULT_OF(Base, GetName(std::declval<std::string&>()))
  GetName(std::string&) override;  // host operation: must be virtual, or adapt CLIP_HANDLE
};
CAMLINK_HOST_PROBE(VirtualInIClip, CheckedHandleGetClip&& CheckedHandleGetName);
#endif
template <class Checked>
struct VirtualInCShot : Probed<Checked, CShot> {
  using Base = Probed<Checked, CShot>;
  CAMLINK_RESULT_OF(Base, GetClipList(std::declval<CClipIterator&>()))
  GetClipList(CClipIterator&) const override;  // host operation: must be virtual
};
CAMLINK_HOST_PROBE(VirtualInCShot, CheckedShotClipList);
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
// The pair accessor is probed as the SDK declares it, const or not.
template <class Checked>
struct VirtualInCShotPair : Probed<Checked, CShot> {
  Pair3D* Get3DPair() override;  // host operation: must be virtual, or adapt SHOT_PAIR
};
template <class Checked>
struct VirtualInCShotPairConst : Probed<Checked, CShot> {
  Pair3D* Get3DPair() const override;  // host operation: must be virtual, or adapt SHOT_PAIR
};
CAMLINK_HOST_PROBE(VirtualInCShotPair, OffersShot3DPair<CShot>::value);
CAMLINK_HOST_PROBE(VirtualInCShotPairConst,
                   !OffersShot3DPair<CShot>::value && OffersConstShot3DPair<CShot>::value);
template <class Checked>
struct VirtualInPair3D : Probed<Checked, Pair3D> {
  using Base = Probed<Checked, Pair3D>;
  CAMLINK_RESULT_OF(Base, GetRightClipList(std::declval<CClipIterator&>()))
  GetRightClipList(CClipIterator&) override;  // host operation: must be virtual, or adapt SHOT_PAIR
  CAMLINK_RESULT_OF(Base, IsLRCorrect())
  IsLRCorrect() override;  // host operation: must be virtual, or adapt SHOT_PAIR
  CAMLINK_RESULT_OF(Base, IsPairComplete())
  IsPairComplete() override;  // host operation: must be virtual, or adapt SHOT_PAIR
  CAMLINK_RESULT_OF(Base, IsConcludedOneSide())
  IsConcludedOneSide() override;  // host operation: must be virtual, or adapt SHOT_PAIR
  CAMLINK_RESULT_OF(Base, IsError())
  IsError() override;  // host operation: must be virtual, or adapt SHOT_PAIR
  CAMLINK_RESULT_OF(Base, IsValidVersion())
  IsValidVersion() override;  // host operation: must be virtual, or adapt SHOT_PAIR
  CAMLINK_RESULT_OF(Base, IsPlayable3D())
  IsPlayable3D() override;  // host operation: must be virtual, or adapt SHOT_PAIR
  CAMLINK_RESULT_OF(Base, CanSalvage())
  CanSalvage() override;  // host operation: must be virtual, or adapt SHOT_PAIR
};
CAMLINK_HOST_PROBE(VirtualInPair3D,
                   IsComplete<Pair3D>::value&& CheckedPairRightList&& CheckedPairLRCorrectOp&&
                       CheckedPairCompleteOp&& CheckedPairOneSideOp&& CheckedPairErrorOp&&
                           CheckedPairValidVersionOp&& CheckedPairPlayable3DOp&&
                               CheckedPairCanSalvageOp);
#endif
#if !defined(CAMLINK_HOST_ADAPTS_CARD_ROOT)
template <class Checked>
struct VirtualInCRoot : Probed<Checked, CRoot> {
  using Base = Probed<Checked, CRoot>;
  CAMLINK_RESULT_OF(Base, FindClip(std::declval<const std::string&>(), std::declval<CClip&>()))
  FindClip(const std::string&,
           CClip&) override;  // host operation: must be virtual, or adapt CARD_ROOT
  CAMLINK_RESULT_OF(Base, Search(std::declval<CClip&>(), std::declval<ICondition&>(),
                                 std::declval<ICompare&>()))
  Search(CClip&, ICondition&,
         ICompare&) override;  // host operation: must be virtual, or adapt CARD_ROOT
};
CAMLINK_HOST_PROBE(VirtualInCRoot, CheckedRootFindClipOp&& CheckedRootSearchOp);
#endif
#if !defined(CAMLINK_HOST_ADAPTS_SEARCH)
template <class Checked>
struct VirtualInICondition : Probed<Checked, ICondition> {
  camlink::host::MatchResult<Checked>
  IsMatch(IClip&) override;  // host operation: must be virtual, or adapt SEARCH
};
template <class Checked>
struct VirtualInICompare : Probed<Checked, ICompare> {
  camlink::host::CompareResult<Checked>
  Compare(IClip&, IClip&) override;  // host operation: must be virtual, or adapt SEARCH
};
CAMLINK_HOST_PROBE(VirtualInICondition, kSearchChecked);
CAMLINK_HOST_PROBE(VirtualInICompare, kSearchChecked);
#endif
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_MANAGER)
template <class Checked>
struct VirtualInCShotManager : Probed<Checked, CShotManager> {
  using Base = Probed<Checked, CShotManager>;
  CAMLINK_RESULT_OF(Base, GetShot(std::declval<CShot&>(), std::declval<CClip&>()))
  GetShot(CShot&, CClip&) override;  // host operation: must be virtual, or adapt SHOT_MANAGER
};
CAMLINK_HOST_PROBE(VirtualInCShotManager, CheckedManagerGetShot);
#endif
template <class Checked>
struct VirtualInIVideoGetting : Probed<Checked, IVideoGetting> {
  int
  SetImp(IVideoGetting*, CRefer*) override;  // host operation: must be virtual
};
CAMLINK_HOST_PROBE(VirtualInIVideoGetting, CheckedImpSet);

#undef CAMLINK_HOST_PROBE
#undef CAMLINK_RESULT_OF
#undef CAMLINK_HOST_OPERATION
#undef CAMLINK_HOST_LEVEL
#undef CAMLINK_HOST_DETECTOR
#undef CAMLINK_HOST_CONSTANT
#undef CAMLINK_HOST_ADAPTER

}  // namespace
