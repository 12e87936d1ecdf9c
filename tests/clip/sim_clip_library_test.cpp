// The in-memory clip library: what the link library and the tools rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/clip_library.h"

namespace {

using hostsim::Op;
using hostsim::SimCard;
using hostsim::SimClip;
using hostsim::SimShot;
using q7_middle_clip_manager::CClipIterator;

// A null clip gives an empty name instead of a call through null.
std::string NameOf(IClip* clip) {
  std::string name;
  if (clip != nullptr) clip->GetName(name);
  return name;
}

// Conditions and orders as a caller of CRoot::Search builds them.
class NameStartsWith : public q7_middle_clip_manager::ICondition {
 public:
  explicit NameStartsWith(char first) : m_first(first) {}
  // On an empty name, index 0 of the std::string is '\0', which matches only a null first
  // character.
  bool IsMatch(IClip& clip) override { return NameOf(&clip)[0] == m_first; }

 private:
  char m_first;
};

class StandardOrder : public q7_middle_clip_manager::ICompare {
 public:
  bool Compare(IClip& a, IClip& b) override {
    return q7_middle_clip_manager::CClipCompare::IsLessThan(a, b);
  }
};

// Negates IsLessThan, so it is also true for clips that compare equal.
class NotBefore : public q7_middle_clip_manager::ICompare {
 public:
  bool Compare(IClip& a, IClip& b) override {
    return !q7_middle_clip_manager::CClipCompare::IsLessThan(a, b);
  }
};

// A default iterator is empty, at its end, and has no current clip. Filled from a shot, it walks
// the clips in the order they were added, and Reverse puts the current position on the last one.
TEST(SimClipLibraryTest, IteratorWalksCountsAndTurnsRound) {
  SimCard card(0);
  CClipIterator clips;
  EXPECT_TRUE(clips.IsEmpty());
  EXPECT_TRUE(clips.IsEnd());
  EXPECT_EQ(clips.Current(), nullptr);
  SimShot shot;
  shot.Add(card.AddClip("A", 1)).Add(card.AddClip("B", 2)).Add(card.AddClip("C", 3));
  ASSERT_EQ(shot.GetClipList(clips), 0);
  EXPECT_EQ(clips.Count(), 3);
  std::string walked;
  for (clips.First(); !clips.IsEnd(); clips.Next()) walked += NameOf(clips.Current());
  EXPECT_EQ(walked, "ABC");
  clips.Reverse();
  EXPECT_EQ(NameOf(clips.Current()), "C");
}

// The slot number comes from the card's constructor argument, here 3. The frame-rate code and flag
// come back exactly as they were set. A CClipUtil built on null answers -1.
TEST(SimClipLibraryTest, ClipKnowsItsCardSlotAndProperties) {
  SimCard card(3);
  SimClip& clip = card.AddClip("R001", 1500);
  clip.SetCodec(CCodec::LUMENHD).SetFrameRate(0x0200005E, true);
  CClip filled;
  ASSERT_EQ(clip.GetClip(filled), 0);
  unsigned long duration = 0;
  unsigned long slot = 0;
  std::string name;
  EXPECT_EQ(filled.GetDuration(duration), 0);
  EXPECT_EQ(filled.GetSlotNumber(slot), 0);
  EXPECT_EQ(filled.GetName(name), 0);
  EXPECT_EQ(duration, 1500UL);
  EXPECT_EQ(slot, 3UL);
  EXPECT_EQ(name, "R001");

  unsigned long code = 0;
  bool flag = false;
  EXPECT_EQ(CClipUtil(&clip).GetFrameRate(code, flag), 0);
  EXPECT_EQ(code, 0x0200005EUL);
  EXPECT_TRUE(flag);
  EXPECT_EQ(CClipUtil(nullptr).GetFrameRate(code, flag), -1);
}

// A failed query returns its code and leaves the output as it was (7 stays 7); Heal brings back
// the stored value of 100. A card failure given without a code answers -1 and leaves found with no
// body.
TEST(SimClipLibraryTest, FailingQueryAnswersItsCodeAndLeavesItsOutput) {
  SimCard card(0);
  SimClip& clip = card.AddClip("A", 100);
  CClip filled;
  ASSERT_EQ(clip.GetClip(filled), 0);
  clip.Fail(Op::kDuration, -9);
  unsigned long duration = 7;
  EXPECT_EQ(filled.GetDuration(duration), -9);
  EXPECT_EQ(duration, 7UL);
  clip.Heal(Op::kDuration);
  EXPECT_EQ(filled.GetDuration(duration), 0);
  EXPECT_EQ(duration, 100UL);

  card.Fail(Op::kFindClip);
  CClip found;
  EXPECT_EQ(card.FindClip("A", found), -1);
  EXPECT_EQ(hostsim::BodyOf(found), nullptr);
  EXPECT_EQ(CClip().GetDuration(duration), -1);  // an empty value has no clip
}

// DeleteClip is true only for the first removal; after it, the card holds one clip and cannot find
// "A", yet the iterator filled beforehand still reaches it.
TEST(SimClipLibraryTest, DeletedClipLeavesTheCardButHandlesStayValid) {
  SimCard card(0);
  SimShot shot;
  shot.Add(card.AddClip("A", 100)).Add(card.AddClip("B", 200));
  CClipIterator clips;
  ASSERT_EQ(shot.GetClipList(clips), 0);

  EXPECT_TRUE(card.DeleteClip("A"));
  EXPECT_FALSE(card.DeleteClip("A"));
  EXPECT_EQ(card.ClipCount(), 1u);
  CClip found;
  EXPECT_NE(card.FindClip("A", found), 0);
  clips.First();
  EXPECT_EQ(NameOf(clips.Current()), "A");  // the handle still answers
}

// Search keeps the clips the condition accepts and takes the one the order puts first: B1 under
// IsLessThan and B3 under its negation. When no clip matches, it answers -1.
TEST(SimClipLibraryTest, SearchTakesTheFirstMatchingClipInTheOrder) {
  SimCard card(0);
  card.AddClip("B2", 1);
  card.AddClip("A9", 1);
  card.AddClip("B1", 1);
  card.AddClip("B3", 1);
  NameStartsWith startsWithB('B');
  StandardOrder standard;
  NotBefore turnedRound;
  CClip found;
  ASSERT_EQ(card.Search(found, startsWithB, standard), 0);
  EXPECT_EQ(hostsim::BodyOf(found)->Name(), "B1");
  ASSERT_EQ(card.Search(found, startsWithB, turnedRound), 0);
  EXPECT_EQ(hostsim::BodyOf(found)->Name(), "B3");
  NameStartsWith startsWithZ('Z');
  EXPECT_EQ(card.Search(found, startsWithZ, standard), -1);
}

// Both clips match, and NotBefore cannot rank them, so the one added first is taken; the check
// compares object addresses through BodyOf(...).get().
TEST(SimClipLibraryTest, SearchAmongClipsTheOrderCannotTellApartTakesTheFirstRecorded) {
  SimCard card(0);
  SimClip& first = card.AddClip("SAME", 1);
  card.AddClip("SAME", 2);
  NameStartsWith startsWithS('S');
  NotBefore turnedRound;  // answers true both ways for equal names
  CClip found;
  ASSERT_EQ(card.Search(found, startsWithS, turnedRound), 0);
  EXPECT_EQ(hostsim::BodyOf(found).get(), &first);
}

// NewShot creates a shot in the manager, while Add registers one built outside it. GetShot answers
// -1 for a clip held by no shot, and a failure code (-2) even for a held clip.
TEST(SimClipLibraryTest, ShotManagerFindsTheShotHoldingAClip) {
  SimCard card(1);
  SimClip& a = card.AddClip("A", 1);
  SimClip& b = card.AddClip("B", 1);
  SimClip& loose = card.AddClip("LOOSE", 1);
  hostsim::SimShotManager shots;
  shots.NewShot().Add(a);
  SimShot second;
  second.Add(b);
  shots.Add(second);

  CClip clip;
  CShot found;
  ASSERT_EQ(b.GetClip(clip), 0);
  ASSERT_EQ(shots.GetShot(found, clip), 0);
  EXPECT_EQ(hostsim::BodyOf(found), hostsim::BodyOf(second));
  ASSERT_EQ(loose.GetClip(clip), 0);
  EXPECT_EQ(shots.GetShot(found, clip), -1);
  shots.Fail(Op::kFindShot, -2);
  ASSERT_EQ(b.GetClip(clip), 0);
  EXPECT_EQ(shots.GetShot(found, clip), -2);
}

// The card and clip are destroyed in the inner scope, but the accessor still answers codec,
// timecode and frame count. LiveCount is 1 while the accessor exists and drops to 0 when it goes
// out of scope.
TEST(SimClipLibraryTest, VideoAccessorReadsTheClipAndReleasesItsImplementation) {
  const unsigned char start[4] = {0x12, 0x34, 0x56, 0x01};
  {
    CVideoGetting video;
    {
      SimCard card(0);
      SimClip& clip = card.AddClip("A", 900);
      clip.SetCodec(CCodec::LUMEN50).SetStartTimecode(start);
      CClip filled;
      ASSERT_EQ(clip.GetClip(filled), 0);
      ASSERT_EQ(filled.GetVideoGetting(video), 0);
      EXPECT_EQ(hostsim::VideoAccess::LiveCount(), 1);
    }
    // The accessor's reference keeps the clip's properties alive.
    CCodec codec;
    EXPECT_EQ(video.GetCodec(codec), 0);
    EXPECT_TRUE(hostsim::SameCodec(codec, CCodec::LUMEN50));
    CTimecode timecode;
    EXPECT_EQ(video.GetStartTimecode(timecode), 0);
    unsigned char bytes[4] = {0, 0, 0, 0};
    timecode.GetData(bytes);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4),
              std::vector<unsigned char>(start, start + 4));
    unsigned long frames = 0;
    EXPECT_EQ(video.GetFrameCount(frames), 0);
    EXPECT_EQ(frames, 900UL);
  }
  EXPECT_EQ(hostsim::VideoAccess::LiveCount(), 0);

  // A default accessor has no implementation, so its queries answer -1.
  CVideoGetting empty;
  CCodec codec;
  EXPECT_EQ(empty.GetCodec(codec), -1);
}

// A failed GetVideoGetting leaves the accessor without an implementation. After Heal, codec and
// timecode failures set on the clip come back through the accessor, each with its own code.
TEST(SimClipLibraryTest, VideoAccessorQueriesFailOnDemand) {
  SimCard card(0);
  SimClip& clip = card.AddClip("A", 900);
  CClip filled;
  ASSERT_EQ(clip.GetClip(filled), 0);
  CVideoGetting video;
  clip.Fail(Op::kVideoGetting, -3);
  EXPECT_EQ(filled.GetVideoGetting(video), -3);
  EXPECT_EQ(video.getImp(), nullptr);
  clip.Heal(Op::kVideoGetting);
  ASSERT_EQ(filled.GetVideoGetting(video), 0);
  clip.Fail(Op::kCodec, -4);
  clip.Fail(Op::kStartTimecode, -5);
  CCodec codec;
  CTimecode timecode;
  EXPECT_EQ(video.GetCodec(codec), -4);
  EXPECT_EQ(video.GetStartTimecode(timecode), -5);
}

// A plain reference count that destroys nothing.
class Count : public CRefer {
 public:
  int GetRefCount() const override { return m_count; }
  void AddRef() override { ++m_count; }
  // Stopping at zero keeps the count from going negative when the holder releases a count it no
  // longer holds.
  void Release() override {
    if (m_count > 0) --m_count;
  }

 private:
  int m_count = 0;
};

// The reference holder the accessor is built on.
TEST(SimClipLibraryTest, RefererTakesTheNewReferenceBeforeDroppingTheOld) {
  // SetImp answers 1 and takes a reference only when both pointers are given. Setting the same
  // count again leaves it at 1, a null in either argument answers 0 and keeps what was held, and
  // release drops the count and clears the implementation.
  CVideoGetting imp;
  Count first;
  Count second;
  CVideoGetting holder;
  EXPECT_EQ(holder.SetImp(&imp, &first), 1);
  EXPECT_EQ(first.GetRefCount(), 1);
  EXPECT_EQ(holder.getImp(), &imp);

  EXPECT_EQ(holder.SetImp(&imp, &first), 1);  // the same reference again
  EXPECT_EQ(first.GetRefCount(), 1);

  EXPECT_EQ(holder.SetImp(&imp, nullptr), 0);
  EXPECT_EQ(holder.SetImp(nullptr, &second), 0);
  EXPECT_EQ(first.GetRefCount(), 1);
  EXPECT_EQ(second.GetRefCount(), 0);
  EXPECT_EQ(holder.getImp(), &imp);

  // Switching counts moves the reference: second goes to 1 and first back to 0.
  EXPECT_EQ(holder.SetImp(&imp, &second), 1);
  EXPECT_EQ(first.GetRefCount(), 0);
  EXPECT_EQ(second.GetRefCount(), 1);

  holder.release();
  EXPECT_EQ(second.GetRefCount(), 0);
  EXPECT_EQ(holder.getImp(), nullptr);
}

}  // namespace
