// Compile-time check of the host's clip library and logger as they come
// through the seam: every operation libcamlink calls must be declared with
// exactly the signature the library's calls were written against (parameter
// and return types, const-ness), the value types must offer the special
// members the library uses on its own stack, and the operations the library
// calls through the table must be virtual. A host SDK that lacks an operation
// or declares it otherwise stops the build with a message naming it.
//
// When an operation changes here, the host symbols the library imports change
// too: tests/package/host_imports.txt lists them.

#include <string>
#include <type_traits>

#include "camlink/referer.h"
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

using q7_middle_clip_manager::CClipCompare;
using q7_middle_clip_manager::CClipIterator;
using q7_middle_clip_manager::CRoot;
using q7_middle_clip_manager::ICompare;
using q7_middle_clip_manager::ICondition;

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
CAMLINK_HOST_OPERATION(HandleGetClip, IClip, GetClip, int (IClip::*)(CClip&));
CAMLINK_HOST_OPERATION(HandleGetName, IClip, GetName, int (IClip::*)(std::string&));
CAMLINK_HOST_OPERATION(ClipDuration, CClip, GetDuration, int (CClip::*)(unsigned long&));
CAMLINK_HOST_OPERATION(ClipSlot, CClip, GetSlotNumber, int (CClip::*)(unsigned long&));
CAMLINK_HOST_OPERATION(ClipName, CClip, GetName, int (CClip::*)(std::string&));
CAMLINK_HOST_OPERATION(ClipVideo, CClip, GetVideoGetting, int (CClip::*)(IVideoGetting&));
static_assert(std::is_default_constructible<CClip>::value && std::is_destructible<CClip>::value,
              "host value CClip must be built empty and destroyed by the caller");

// Clip lists.
CAMLINK_HOST_OPERATION(ListFirst, q7_middle_clip_manager::CClipIterator, First,
                       void (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListNext, q7_middle_clip_manager::CClipIterator, Next,
                       void (CClipIterator::*)());
CAMLINK_HOST_OPERATION(ListIsEnd, q7_middle_clip_manager::CClipIterator, IsEnd,
                       bool (CClipIterator::*)() const);
CAMLINK_HOST_OPERATION(ListCurrent, q7_middle_clip_manager::CClipIterator, Current,
                       IClip* (CClipIterator::*)() const);
CAMLINK_HOST_OPERATION(ListIsEmpty, q7_middle_clip_manager::CClipIterator, IsEmpty,
                       bool (CClipIterator::*)() const);
CAMLINK_HOST_OPERATION(ListReverse, q7_middle_clip_manager::CClipIterator, Reverse,
                       void (CClipIterator::*)());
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
CAMLINK_HOST_OPERATION(RootFindClip, q7_middle_clip_manager::CRoot, FindClip,
                       int (CRoot::*)(const std::string&, CClip&));
CAMLINK_HOST_OPERATION(RootSearch, q7_middle_clip_manager::CRoot, Search,
                       int (CRoot::*)(CClip&, ICondition&, ICompare&));
CAMLINK_HOST_OPERATION(ConditionIsMatch, q7_middle_clip_manager::ICondition, IsMatch,
                       bool (ICondition::*)(IClip&));
CAMLINK_HOST_OPERATION(CompareCompare, q7_middle_clip_manager::ICompare, Compare,
                       bool (ICompare::*)(IClip&, IClip&));
CAMLINK_HOST_OPERATION(StandardOrder, q7_middle_clip_manager::CClipCompare, IsLessThan,
                       bool (*)(IClip&, IClip&));
static_assert(std::is_abstract<ICondition>::value && std::is_abstract<ICompare>::value,
              "host interfaces ICondition and ICompare are implemented by the library: "
              "their operations must be pure virtual");

// Shots, 3D pair objects and the shot manager.
CAMLINK_HOST_OPERATION(ShotClipList, CShot, GetClipList,
                       int (CShot::*)(CClipIterator&) const);
CAMLINK_HOST_OPERATION(Shot3DPair, CShot, Get3DPair, I3DPair* (CShot::*)() const);
static_assert(std::is_default_constructible<CShot>::value && std::is_destructible<CShot>::value,
              "host value CShot must be built empty and destroyed by the caller");
static_assert(std::is_copy_constructible<CShot>::value,
              "host value CShot must be copied by the caller");
CAMLINK_HOST_OPERATION(PairRightList, I3DPair, GetRightClipList,
                       int (I3DPair::*)(CClipIterator&));
CAMLINK_HOST_OPERATION(PairLRCorrect, I3DPair, IsLRCorrect, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairComplete, I3DPair, IsPairComplete, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairOneSide, I3DPair, IsConcludedOneSide, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairError, I3DPair, IsError, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairValidVersion, I3DPair, IsValidVersion, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairPlayable3D, I3DPair, IsPlayable3D, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(PairCanSalvage, I3DPair, CanSalvage, bool (I3DPair::*)());
CAMLINK_HOST_OPERATION(ManagerGetShot, CShotManager, GetShot,
                       int (CShotManager::*)(CShot&, CClip&));

// Video properties.
CAMLINK_HOST_OPERATION(VideoCodec, CVideoGetting, GetCodec, int (CVideoGetting::*)(CCodec&));
CAMLINK_HOST_OPERATION(VideoStart, CVideoGetting, GetStartTimecode,
                       int (CVideoGetting::*)(CTimecode&));
static_assert(std::is_base_of<CReferer<IVideoGetting>, CVideoGetting>::value,
              "host accessor CVideoGetting must be built on CReferer<IVideoGetting>");
static_assert(std::is_default_constructible<CVideoGetting>::value &&
                  std::is_destructible<CVideoGetting>::value,
              "host accessor CVideoGetting must be built empty and destroyed by the caller");
CAMLINK_HOST_OPERATION(ReferAddRef, CRefer, AddRef, void (CRefer::*)());
CAMLINK_HOST_OPERATION(ReferRelease, CRefer, Release, void (CRefer::*)());
CAMLINK_HOST_OPERATION(ImpSet, IVideoGetting, SetImp,
                       int (IVideoGetting::*)(IVideoGetting*, CRefer*));

// Codecs and frame rates.
CAMLINK_HOST_OPERATION(CodecFirst, CCodec, First, unsigned char (CCodec::*)() const);
CAMLINK_HOST_OPERATION(CodecSecond, CCodec, Second, unsigned char (CCodec::*)() const);
CAMLINK_HOST_OPERATION(CodecWord, CCodec, Word, uint16_t (CCodec::*)() const);
CAMLINK_HOST_CONSTANT(CodecLumen25, CCodec, LUMEN25, const CCodec);
CAMLINK_HOST_CONSTANT(CodecLumen50, CCodec, LUMEN50, const CCodec);
CAMLINK_HOST_CONSTANT(CodecLumenHd, CCodec, LUMENHD, const CCodec);
CAMLINK_HOST_CONSTANT(CodecConsumerDv, CCodec, CONSUMER_DV, const CCodec);
CAMLINK_HOST_CONSTANT(CodecHqi720, CCodec, HQI_720, const CCodec);
CAMLINK_HOST_CONSTANT(CodecHqi1080, CCodec, HQI_1080, const CCodec);
static_assert(std::is_default_constructible<CCodec>::value && std::is_destructible<CCodec>::value,
              "host value CCodec must be built and destroyed by the caller");
CAMLINK_HOST_OPERATION(RateGetRate, CFrameRate, GetRate, unsigned char (CFrameRate::*)() const);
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
struct VirtualInIClip : IClip {
  int GetClip(CClip&) override;
  int GetName(std::string&) override;
};
struct VirtualInCShot : CShot {
  int GetClipList(CClipIterator&) const override;
  I3DPair* Get3DPair() const override;
};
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
struct VirtualInCRoot : CRoot {
  int FindClip(const std::string&, CClip&) override;
  int Search(CClip&, ICondition&, ICompare&) override;
};
struct VirtualInCShotManager : CShotManager {
  int GetShot(CShot&, CClip&) override;
};
struct VirtualInCRefer : CRefer {
  void AddRef() override;
  void Release() override;
};
struct VirtualInIVideoGetting : IVideoGetting {
  int SetImp(IVideoGetting*, CRefer*) override;
};

#undef CAMLINK_HOST_OPERATION
#undef CAMLINK_HOST_CONSTANT

}  // namespace
