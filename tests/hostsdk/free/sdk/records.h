#ifndef CLIPKIT_RECORDS_H_
#define CLIPKIT_RECORDS_H_

// The objects behind this SDK's values: clips on cards, shots with their own
// clips and an optional 3D pair, and the card roots. A host program builds
// its cameras' material with them (also as testsdk::, the name the other
// test SDKs give them).

#include <memory>
#include <string>
#include <vector>

#include "clipkit.h"

namespace clipkit {

class ClipRecord : public IClip {
 public:
  ClipRecord(const std::string& name, unsigned long slot, unsigned long duration);
  ~ClipRecord() override;

  int GetClip(CClip& clip) override;
  int GetName(std::string& name) override;

  std::string name;
  unsigned long slot;
  unsigned long duration;
  CCodec codec;
  unsigned long frameRate = 0x1E00007C;  // 30 frames a second, 1080 lines
  bool frameRateFlag = false;
  unsigned char startTimecode[4] = {0, 0, 0, 0};
};

class PairRecord : public stereo::StereoPairing {
 public:
  ~PairRecord() override;
  int GetRightClipList(q7_middle_clip_manager::CClipIterator& clips) override;
  int GetLeftClipList(q7_middle_clip_manager::CClipIterator& clips) override;
  int IsLRCorrect() override { return 1; }
  int IsPairComplete() override { return 2; }  // any non-zero answer is yes
  int IsConcludedOneSide() override { return 0; }
  int IsError() override { return 0; }
  int IsValidVersion() override { return 1; }
  int IsPlayable3D() override { return -1; }
  int CanSalvage() override { return 0; }

  std::vector<IClip*> right;
  std::vector<IClip*> left;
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

  int FindClip(const std::string& name, CClip& clip) override;
  int Search(CClip& clip, q7_middle_clip_manager::ICondition& condition,
             q7_middle_clip_manager::ICompare& order) override;

 private:
  unsigned long m_slot;
  std::vector<std::unique_ptr<ClipRecord>> m_clips;
};

}  // namespace clipkit

namespace testsdk = clipkit;

#endif  // CLIPKIT_RECORDS_H_
