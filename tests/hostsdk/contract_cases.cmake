# The compile-time contract check (port/host_contract.cpp) against the second
# host SDK with one declaration broken at a time: the compile must stop with a
# message naming that operation. The intact SDK compiles.

set(CONTRACT_SDK_HEADER ${CMAKE_CURRENT_LIST_DIR}/sdk/camlink_host_sdk.h)
file(READ ${CONTRACT_SDK_HEADER} CONTRACT_SDK_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CONTRACT_SDK_HEADER})

# name: the test's name; before/after: the declaration replaced and its
# replacement ("" for the intact SDK); message: what the compiler must say.
function(contract_case name before after message)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/host_contract/${name})
  set(text "${CONTRACT_SDK_TEXT}")
  if(NOT before STREQUAL "")
    string(FIND "${text}" "${before}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "contract case ${name}: the SDK no longer declares '${before}'")
    endif()
    string(REPLACE "${before}" "${after}" text "${text}")
  endif()
  file(WRITE ${dir}/camlink_host_sdk.h "${text}")
  add_test(NAME HostContract.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -DCAMLINK_HOST_SDK_EXTERNAL
      -I${dir} -I${PROJECT_SOURCE_DIR}/include -I${PROJECT_SOURCE_DIR}
      ${PROJECT_SOURCE_DIR}/port/host_contract.cpp)
  if(NOT message STREQUAL "")
    set_tests_properties(HostContract.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${message}")
  endif()
endfunction()

contract_case(IntactSdkCompiles "" "" "")
contract_case(QueryDeclaredConst
  "  int GetDuration(unsigned long& duration);"
  "  int GetDuration(unsigned long& duration) const;"
  "host operation CClip::GetDuration is missing or not declared as")
contract_case(OperationMissing
  "  void Reverse();"
  ""
  "host operation q7_middle_clip_manager::CClipIterator::Reverse is missing")
contract_case(ParameterTypeChanged
  "  int Increment(long frames);"
  "  int Increment(int frames);"
  "host operation CTimecode::Increment is missing or not declared as")
contract_case(ReturnTypeChanged
  "  unsigned char GetRate() const;"
  "  int GetRate() const;"
  "host operation CFrameRate::GetRate is missing or not declared as")
contract_case(ConstantMissing
  "  static const CCodec LUMENHD;"
  ""
  "host constant CCodec::LUMENHD is missing")
contract_case(TableOperationNotVirtual
  "  virtual I3DPair* Get3DPair() const;"
  "  I3DPair* Get3DPair() const;"
  "Get3DPair.*marked.*override.*but does not override")
contract_case(LoggerLevelMissing
  "  void Warn(const char* text, long line, const char* message);"
  ""
  "host operation COutputLog::Warn is missing")
