# The compile-time contract check (port/host_contract.cpp) against the second
# host SDK (sdk/) in its three variants, with one declaration or one adapter
# broken at a time: the compile must stop with a message naming it. The
# intact variants compile.

set(CONTRACT_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CONTRACT_SDK_HEADER ${CONTRACT_DIR}/sdk/camlink_host_sdk.h)
file(READ ${CONTRACT_SDK_HEADER} CONTRACT_SDK_TEXT)
file(READ ${CONTRACT_DIR}/free/sdk/clipkit.h CONTRACT_FREE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CONTRACT_SDK_HEADER}
  ${CONTRACT_DIR}/sdk/camlink_host_adapters.h ${CONTRACT_DIR}/renamed/camlink_host_adapters.h
  ${CONTRACT_DIR}/free/sdk/clipkit.h ${CONTRACT_DIR}/free/camlink_host_sdk.h
  ${CONTRACT_DIR}/free/camlink_host_adapters.h ${CONTRACT_DIR}/free/camlink_host_refer.h)

# Replaces `before` by `after` in `text`; stops the configuration when the
# file no longer holds `before`.
function(contract_replace name text before after out)
  if(NOT before STREQUAL "")
    string(FIND "${text}" "${before}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "contract case ${name}: no longer found: '${before}'")
    endif()
    string(REPLACE "${before}" "${after}" text "${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# contract_case(<name> VARIANT guarded|letter|renamed|free
#   [SDK_BEFORE <text> SDK_AFTER <text>]          a declaration replaced
#   [ADAPTERS_BEFORE <text> ADAPTERS_AFTER <text>] an adapter replaced
#   [NO_ADAPTERS]                                 the seam without its adapters
#   [NO_REFER]                                    the seam without its reference
#                                                 count's operations (free)
#   [MESSAGE <regex>]                             what the compiler must say
#   [ALONE])                                      and no other error besides
# The free variant is the third SDK (free/sdk/clipkit.h, its declarations
# replaced) behind its own seam (free/).
function(contract_case name)
  cmake_parse_arguments(PARSE_ARGV 1 CASE "NO_ADAPTERS;NO_REFER;ALONE"
    "VARIANT;SDK_BEFORE;SDK_AFTER;ADAPTERS_BEFORE;ADAPTERS_AFTER;MESSAGE" "")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/host_contract/${name})
  set(flags)
  file(REMOVE_RECURSE ${dir}/refer)
  if(CASE_VARIANT STREQUAL "free")
    contract_replace(${name} "${CONTRACT_FREE_TEXT}" "${CASE_SDK_BEFORE}" "${CASE_SDK_AFTER}" text)
    file(WRITE ${dir}/clipkit.h "${text}")
    configure_file(${CONTRACT_DIR}/free/camlink_host_sdk.h ${dir}/camlink_host_sdk.h COPYONLY)
    if(NOT CASE_NO_REFER)
      configure_file(${CONTRACT_DIR}/free/camlink_host_refer.h ${dir}/refer/camlink/host_refer.h
        COPYONLY)
      list(APPEND flags -I${dir}/refer)
    endif()
  else()
    contract_replace(${name} "${CONTRACT_SDK_TEXT}" "${CASE_SDK_BEFORE}" "${CASE_SDK_AFTER}" text)
    file(WRITE ${dir}/camlink_host_sdk.h "${text}")
  endif()
  if(CASE_VARIANT STREQUAL "free")
    set(adapters ${CONTRACT_DIR}/free/camlink_host_adapters.h)
  elseif(CASE_VARIANT STREQUAL "guarded")
    set(adapters ${CONTRACT_DIR}/sdk/camlink_host_adapters.h)
  elseif(CASE_VARIANT STREQUAL "letter")
    set(adapters "")
    list(APPEND flags -DTESTSDK_LETTER)
  elseif(CASE_VARIANT STREQUAL "renamed")
    set(adapters ${CONTRACT_DIR}/renamed/camlink_host_adapters.h)
    list(APPEND flags -DTESTSDK_RENAMED)
  else()
    message(FATAL_ERROR "contract case ${name}: no variant '${CASE_VARIANT}'")
  endif()
  file(REMOVE ${dir}/camlink_host_adapters.h)
  if(adapters AND NOT CASE_NO_ADAPTERS)
    file(READ ${adapters} adapters_text)
    contract_replace(${name} "${adapters_text}" "${CASE_ADAPTERS_BEFORE}"
      "${CASE_ADAPTERS_AFTER}" adapters_text)
    file(WRITE ${dir}/camlink_host_adapters.h "${adapters_text}")
    list(APPEND flags -DCAMLINK_HOST_ADAPTERS_EXTERNAL)
  endif()
  add_test(NAME HostContract.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -DCAMLINK_HOST_SDK_EXTERNAL ${flags}
      -I${dir} -I${CONTRACT_DIR} -I${PROJECT_SOURCE_DIR}/include -I${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/port/host_contract.cpp)
  if(DEFINED CASE_MESSAGE)
    set_tests_properties(HostContract.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${CASE_MESSAGE}")
  endif()
  if(CASE_ALONE)
    # No error of the compiler's own beside the contract's messages.
    set_tests_properties(HostContract.${name} PROPERTIES
      FAIL_REGULAR_EXPRESSION "error: [^s]|error: s[^t]")
  endif()
endfunction()

# The three variants as they are, and the third SDK.
contract_case(IntactSdkCompiles VARIANT guarded)
contract_case(LetterSdkCompiles VARIANT letter)
contract_case(RenamedSdkCompiles VARIANT renamed)
contract_case(FreeSdkCompiles VARIANT free)

# The third SDK's freedoms taken too far: a result the library cannot use as
# a yes/no answer, a code or a count, a logger line too narrow for the
# library's line numbers, a 3D pair class or a reference count the seam does
# not name.
contract_case(YesNoNotAnInteger VARIANT free
  SDK_BEFORE "  int GetDropFlag();"
  SDK_AFTER "  double GetDropFlag();"
  MESSAGE "host operation CTimecode::GetDropFlag is missing or not declared as BoolOrInteger")
contract_case(StandardOrderWithoutAnswer VARIANT free
  SDK_BEFORE "  static int IsLessThan(IClip& a, IClip& b);"
  SDK_AFTER "  static void IsLessThan(IClip& a, IClip& b);"
  MESSAGE "host operation q7_middle_clip_manager::CClipCompare::IsLessThan is missing or not declared as BoolOrInteger")
contract_case(PairQueryWithoutAnswer VARIANT free
  SDK_BEFORE "  virtual int IsError() = 0;"
  SDK_AFTER "  virtual void IsError() = 0;"
  MESSAGE "host operation Pair3D::IsError is missing or not declared as BoolOrInteger")
contract_case(CodeAsBool VARIANT free
  SDK_BEFORE "  int GetDuration(unsigned long& duration);"
  SDK_AFTER "  bool GetDuration(unsigned long& duration);"
  MESSAGE "host operation CClip::GetDuration is missing or not declared as Integer")
foreach(result "unsigned char" "bool" "std::string" "const CCodec&")
  string(REGEX REPLACE "[^A-Za-z]" "" id "${result}")
  contract_case(ScanLineResult${id} VARIANT free
    SDK_BEFORE "int GetScanLine("
    SDK_AFTER "${result} GetScanLine("
    MESSAGE "host function GetScanLine\\(const CCodec&, const CFrameRate&\\) is missing or its result is not an integer type that holds 1080")
endforeach()
contract_case(ScanLineMissing VARIANT free
  SDK_BEFORE "int GetScanLine(const CCodec& codec, const CFrameRate& rate);"
  SDK_AFTER ""
  MESSAGE "host function GetScanLine\\(const CCodec&, const CFrameRate&\\) is missing")
foreach(line "signed char" "bool")
  string(REGEX REPLACE "[^A-Za-z]" "" id "${line}")
  contract_case(LoggerLine${id} VARIANT free
    SDK_BEFORE "  int Info(const char* text, int line, const char* message);"
    SDK_AFTER "  int Info(const char* text, ${line} line, const char* message);"
    MESSAGE "host operation COutputLog::Info is missing or not declared as AnyResult \\(COutputLog::\\*\\)\\(const char\\*, IntegerTo32767, const char\\*\\)")
endforeach()
# Freedoms the interface's text leaves and the library's calls accept: an
# operation the library calls on an object it holds non-const may be const
# (or both), the list's queries and the pair accessor need not be; a code may
# be an unscoped enumeration; the logger's levels may be static or const and
# take their text and message as any type a const char* converts to.
contract_case(AcceptsConstWalk VARIANT free
  SDK_BEFORE "  int First();\n  int Next();" SDK_AFTER "  int First() const;\n  int Next() const;")
contract_case(AcceptsConstCode VARIANT free
  SDK_BEFORE "  int GetDuration(unsigned long& duration);"
  SDK_AFTER "  int GetDuration(unsigned long& duration) const;")
contract_case(AcceptsConstYesNo VARIANT free
  SDK_BEFORE "  int GetDropFlag();" SDK_AFTER "  int GetDropFlag() const;")
contract_case(AcceptsConstAndNot VARIANT free
  SDK_BEFORE "  IClip* Current() const;" SDK_AFTER "  IClip* Current() const;\n  IClip* Current();")
contract_case(AcceptsNonConstQueries VARIANT free
  SDK_BEFORE "  int IsEnd() const;\n  IClip* Current() const;\n  int IsEmpty() const;"
  SDK_AFTER "  int IsEnd();\n  IClip* Current();\n  int IsEmpty();")
contract_case(AcceptsNonConstPairAccessor VARIANT free
  SDK_BEFORE "  virtual stereo::StereoPairing* Get3DPair() const;"
  SDK_AFTER "  virtual stereo::StereoPairing* Get3DPair();")
contract_case(AcceptsStaticLevels VARIANT free
  SDK_BEFORE "  int Warn(const char* text, int line"
  SDK_AFTER "  static int Warn(const char* text, int line")
contract_case(AcceptsStringLevels VARIANT free
  SDK_BEFORE "  int Error(const char* text, int line, const char* message);"
  SDK_AFTER "  int Error(const std::string& text, short line, const std::string& message) const;")
contract_case(AcceptsEnumCodeResult VARIANT free
  SDK_BEFORE "  int GetName(std::string& name);\n  int GetVideoGetting"
  SDK_AFTER "  enum Result { kOk, kFailed };\n  Result GetName(std::string& name);\n  int GetVideoGetting")

# A refused declaration is reported by the contract's message alone, not
# followed by the compiler's errors in the default adapters or the probes.
contract_case(MissingListQueryAlone VARIANT free ALONE
  SDK_BEFORE "  int IsEnd() const;\n"
  SDK_AFTER ""
  MESSAGE "host operation q7_middle_clip_manager::CClipIterator::IsEnd is missing")
contract_case(MissingClipFillAlone VARIANT free ALONE
  SDK_BEFORE "  virtual int GetClip(CClip& clip) = 0;\n"
  SDK_AFTER ""
  MESSAGE "host operation IClip::GetClip is missing")
contract_case(MissingPairQueryAlone VARIANT free ALONE
  SDK_BEFORE "  virtual int IsError() = 0;\n"
  SDK_AFTER ""
  MESSAGE "host operation Pair3D::IsError is missing")
contract_case(MissingConditionTestAlone VARIANT free ALONE
  SDK_BEFORE "  virtual int IsMatch(IClip& clip) = 0;\n"
  SDK_AFTER ""
  MESSAGE "host operation q7_middle_clip_manager::ICondition::IsMatch is missing")
contract_case(LoggerLineNotIntegerAlone VARIANT free ALONE
  SDK_BEFORE "  int Trace(const char* text, int line, const char* message);"
  SDK_AFTER "  int Trace(const char* text, double line, const char* message);"
  MESSAGE "host operation COutputLog::Trace is missing or not declared as")

contract_case(PairClassNotNamed VARIANT free
  ADAPTERS_BEFORE "#define CAMLINK_HOST_NAMES_PAIR_3D\n\nnamespace camlink {\nnamespace host {\n\nusing Pair3D = stereo::StereoPairing;\n"
  ADAPTERS_AFTER "namespace camlink {\nnamespace host {\n"
  MESSAGE "host 3D pair class I3DPair is not declared")
contract_case(ReferenceCountNotAdapted VARIANT free NO_REFER
  MESSAGE "host reference count CRefer: CReferCount<CRefer>::AddRef")

# A declaration the library calls by its name.
contract_case(ConstQueryDeclaredNonConst VARIANT guarded
  SDK_BEFORE "  int GetTotalFrame(unsigned long* frames) const;"
  SDK_AFTER "  int GetTotalFrame(unsigned long* frames);"
  MESSAGE "host operation CTimecode::GetTotalFrame is missing or not declared as")
contract_case(ParameterTypeChanged VARIANT guarded
  SDK_BEFORE "  int Increment(long frames);"
  SDK_AFTER "  int Increment(int frames);"
  MESSAGE "host operation CTimecode::Increment is missing or not declared as")
contract_case(ConstantMissing VARIANT guarded
  SDK_BEFORE "  static const CCodec LUMENHD;"
  SDK_AFTER ""
  MESSAGE "host constant CCodec::LUMENHD is missing")
contract_case(LoggerLevelMissing VARIANT guarded
  SDK_BEFORE "  void Warn(const char* text, long line, const char* message);"
  SDK_AFTER ""
  MESSAGE "host operation COutputLog::Warn is missing")
contract_case(InterfaceWithoutVirtualDestructor VARIANT letter
  SDK_BEFORE "  virtual ~ICompare();"
  SDK_AFTER ""
  MESSAGE "host interfaces ICondition, ICompare and IVideoGetting must declare a virtual destructor")

# An operation reached through a default adapter, by the stand-in's name.
contract_case(OperationMissing VARIANT guarded
  SDK_BEFORE "  bool TESTSDK_NAME(IsEnd, PastLast)() const;"
  SDK_AFTER ""
  MESSAGE "host operation q7_middle_clip_manager::CClipIterator::IsEnd is missing")
contract_case(TableOperationNotVirtual VARIANT guarded
  SDK_BEFORE "  virtual I3DPair* TESTSDK_NAME(Get3DPair, Pairing)() const;"
  SDK_AFTER "  I3DPair* TESTSDK_NAME(Get3DPair, Pairing)() const;"
  MESSAGE "Get3DPair\\(\\) const override;  // host operation: must be virtual")
contract_case(RenamedSdkWithoutAdapters VARIANT renamed NO_ADAPTERS
  MESSAGE "host operation q7_middle_clip_manager::CClipIterator::First is missing")

# A codec or frame rate read as laid out.
contract_case(CodecNotFourBytes VARIANT guarded NO_ADAPTERS
  MESSAGE "host value CCodec is read as four bytes")
contract_case(FrameRateRateNotFirst VARIANT letter
  SDK_BEFORE "  unsigned char m_rate;\n  unsigned long m_code;\n  uint32_t m_tail;"
  SDK_AFTER "  virtual void Spare();\n  unsigned char m_rate;\n  unsigned long m_code;\n  uint32_t m_tail;"
  MESSAGE "host value CFrameRate is read by its first byte")

# An adapter of the seam declared otherwise, or missing.
contract_case(AdapterReturnTypeChanged VARIANT renamed
  ADAPTERS_BEFORE "inline IClip* ListCurrent(const ClipList& list)"
  ADAPTERS_AFTER "inline const IClip* ListCurrent(const ClipList& list)"
  MESSAGE "host adapter camlink::host::ListCurrent.*-> IClip\\* is missing or not declared so")
contract_case(AdapterParameterChanged VARIANT renamed
  ADAPTERS_BEFORE "inline bool PairError(I3DPair& pair)"
  ADAPTERS_AFTER "inline bool PairError(I3DPair* pair)"
  MESSAGE "host adapter camlink::host::PairError\\(Pair3D&\\) -> bool is missing or not declared so")
contract_case(AdapterSearchBaseWrong VARIANT renamed
  ADAPTERS_BEFORE "bool Accepts(IClip& clip) override { return static_cast<Derived&>(*this).Matches(clip); }"
  ADAPTERS_AFTER ""
  MESSAGE "host adapter camlink::host::ConditionBase<Derived> must be an ICondition")

# The reference count as CReferer reaches it: by its default names, or through
# a specialization of CReferCount where the SDK names them otherwise.
set(CONTRACT_REFER "  virtual void AddRef() = 0;\n  virtual void Release() = 0;\n};")
set(CONTRACT_REFER_RENAMED "  virtual void Retain() = 0;\n  virtual void Drop() = 0;\n};")
contract_case(ReferenceCountRenamed VARIANT guarded
  SDK_BEFORE "${CONTRACT_REFER}"
  SDK_AFTER "${CONTRACT_REFER_RENAMED}"
  MESSAGE "host reference count CRefer: CReferCount<CRefer>::AddRef")
contract_case(ReferenceCountSpecialized VARIANT guarded
  SDK_BEFORE "${CONTRACT_REFER}"
  SDK_AFTER "${CONTRACT_REFER_RENAMED}\ntemplate <>\nstruct CReferCount<CRefer> {\n  static void AddRef(CRefer& r) { r.Retain(); }\n  static void Release(CRefer& r) { r.Drop(); }\n};")

# The whole library against an SDK that lacks an operation every part of the
# library calls: the check runs first, and its message is the only error.
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_GENERATOR STREQUAL "Ninja")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/host_sdk_refusal_alone)
  contract_replace(RefusalAlone "${CONTRACT_FREE_TEXT}"
    "  int GetDuration(unsigned long& duration);\n" "" text)
  file(WRITE ${dir}/sdk/clipkit.h "${text}")
  foreach(seam camlink_host_sdk.h camlink_host_adapters.h camlink_host_refer.h)
    configure_file(${CONTRACT_DIR}/free/${seam} ${dir}/seam/${seam} COPYONLY)
  endforeach()
  add_test(NAME HostSdk.RefusalStopsTheBuildAlone
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${dir}/build
      -DSEAM=${dir}/seam -DSDK_INCLUDE=${dir}/sdk -DGENERATOR=${CMAKE_GENERATOR}
      "-DMESSAGE=host operation CClip::GetDuration is missing"
      -P ${CONTRACT_DIR}/refusal_alone.cmake)
endif()

# An SDK header that defines one of the interface destructors inline keeps
# it: the library's build leaves its own definition of that one out.
if(NOT CMAKE_CROSSCOMPILING)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/host_sdk_inline_destructor)
  contract_replace(InlineDestructor "${CONTRACT_SDK_TEXT}" "  virtual ~ICompare();"
    "  virtual ~ICompare() {}" text)
  file(WRITE ${dir}/seam/camlink_host_sdk.h "#define TESTSDK_LETTER 1\n${text}")
  add_test(NAME HostSdk.InlineInterfaceDestructorKept
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${dir}/build
      -DSEAM=${dir}/seam -DGENERATOR=${CMAKE_GENERATOR}
      -P ${CONTRACT_DIR}/inline_destructor.cmake)
endif()
