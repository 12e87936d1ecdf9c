#ifndef TESTSDK_RECORDS_H_
#define TESTSDK_RECORDS_H_

// The objects behind this SDK's values: clips on cards, shots with their own
// clips and an optional 3D pair, and the card roots. The host program builds
// its cameras' material with them.

#include <memory>
#include <string>
#include <vector>

#include "camlink_host_sdk.h"

namespace testsdk {

class ClipRecord : public IClip {
 public:
  ClipRecord(const std::string& name, unsigned long slot, unsigned long duration);
  ~ClipRecord() override;

  int TESTSDK_NAME(GetName, Title)(std::string& name) override;
  int TESTSDK_NAME(GetClip, FillClip)(CClip& clip) override;

  std::string name;
  unsigned long slot;
  unsigned long duration;
  CCodec codec;
  unsigned long frameRate = 0x1E00007C;  // 30 frames a second, 1080 lines
  bool frameRateFlag = false;
  unsigned char startTimecode[4] = {0, 0, 0, 0};
};

class PairRecord : public I3DPair {
 public:
  ~PairRecord() override;
  bool TESTSDK_NAME(CanSalvage, Salvageable)() override { return false; }
  bool TESTSDK_NAME(IsPlayable3D, Plays3D)() override { return true; }
  bool TESTSDK_NAME(IsValidVersion, VersionOk)() override { return true; }
  bool TESTSDK_NAME(IsError, Failed)() override { return false; }
  bool TESTSDK_NAME(IsConcludedOneSide, OneSided)() override { return false; }
  bool TESTSDK_NAME(IsPairComplete, Complete)() override { return true; }
  bool TESTSDK_NAME(IsLRCorrect, SidesRight)() override { return true; }
  int TESTSDK_NAME(GetRightClipList, RightEye)(
      q7_middle_clip_manager::CClipIterator& clips) override;

  std::vector<IClip*> right;
};

class ShotRecord {
 public:
  std::vector<IClip*> own;
  std::unique_ptr<PairRecord> pair;
};

// The clips of one card slot.
class Card : public q7_middle_clip_manager::CRoot {
 public:
  explicit Card(unsigned long slot) : m_slot(slot) {}
  ~Card() override;

  ClipRecord& Add(const std::string& name, unsigned long duration);

  int TESTSDK_NAME(Search, FirstWhere)(CClip& clip, q7_middle_clip_manager::ICondition& condition,
                                       q7_middle_clip_manager::ICompare& order) override;
  int TESTSDK_NAME(FindClip, ClipNamed)(const std::string& name, CClip& clip) override;

 private:
  unsigned long m_slot;
  std::vector<std::unique_ptr<ClipRecord>> m_clips;
};

}  // namespace testsdk

#endif  // TESTSDK_RECORDS_H_
