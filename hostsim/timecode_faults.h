#ifndef HOSTSIM_TIMECODE_FAULTS_H_
#define HOSTSIM_TIMECODE_FAULTS_H_

// Failures of timecode calls. The link library makes its timecodes itself
// rather than being handed them, so no object carries their switch: one
// switch for the whole process counts the timecode calls that answer a result
// code (SetData, GetData, SetVideoStd, Increment, GetTotalFrame, SetString,
// GetString) and fails the one chosen.
//
//   hostsim::FailTimecodeCall(3);   // the third timecode call from now fails
//   ...                             // the code under test runs
//   hostsim::FailedTimecodeCall();  // "SetData": the call it hit
//   hostsim::HealTimecodes();

#include <string>

#include "hostlib/host_api.h"

namespace hostsim {

enum class TimecodeFailure {
  kCode,   // the call answers -1 and leaves its outputs untouched
  kThrow,  // the call throws std::runtime_error
};

// The `n`-th counted timecode call from now (1: the next) fails `how`; the
// calls after it work again.
HOSTLIB_API void FailTimecodeCall(int n, TimecodeFailure how = TimecodeFailure::kCode);
// No timecode call fails, and the call last hit is forgotten.
HOSTLIB_API void HealTimecodes();
// The name of the call the failure hit; empty while it has not come yet.
HOSTLIB_API std::string FailedTimecodeCall();

// For the timecode's own calls: counts `call` and throws or answers true when
// it is the one to fail.
bool TimecodeCallFails(const char* call);

}  // namespace hostsim

#endif  // HOSTSIM_TIMECODE_FAULTS_H_
