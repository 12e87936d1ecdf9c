#ifndef HOSTSIM_FAULTS_H_
#define HOSTSIM_FAULTS_H_

// Fault injection for the in-memory clip library: every query that the link
// library makes can be told to fail, so tests reach each failure path.

#include <atomic>

#include "hostlib/host_api.h"

namespace hostsim {

// The queries of the in-memory clip library that can be made to fail.
enum class Op : int {
  kClipFill,       // IClip::GetClip
  kHandleName,     // IClip::GetName
  kDuration,       // CClip::GetDuration
  kSlotNumber,     // CClip::GetSlotNumber
  kName,           // CClip::GetName
  kVideoGetting,   // CClip::GetVideoGetting
  kFrameRate,      // CClipUtil::GetFrameRate
  kCodec,          // video accessor: GetCodec
  kStartTimecode,  // video accessor: GetStartTimecode
  kStartTimecodeData,  // video accessor: GetStartTimecode answers, its timecode holds no data
  kOtherVideo,     // video accessor: any of the eleven other properties
  kOwnClipList,    // CShot::GetClipList
  kRightClipList,  // I3DPair::GetRightClipList (and the left list)
  kFindClip,       // CRoot::FindClip
  kSearch,         // CRoot::Search
  kFindShot,       // CShotManager::GetShot
  kCount
};

// The failure switches of one object. A failing query answers its code and
// leaves every output untouched.
class HOSTLIB_API FaultSwitch {
 public:
  FaultSwitch();
  FaultSwitch(const FaultSwitch&) = delete;
  FaultSwitch& operator=(const FaultSwitch&) = delete;

  // From now on `op` answers `code`; 0 heals it.
  void Fail(Op op, int code = -1);
  void Heal(Op op) { Fail(op, 0); }
  void HealAll();
  // 0 while `op` works, otherwise the code it fails with.
  int ResultOf(Op op) const;

 private:
  std::atomic<int> m_codes[static_cast<int>(Op::kCount)];
};

}  // namespace hostsim

#endif  // HOSTSIM_FAULTS_H_
