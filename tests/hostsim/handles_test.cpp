// The in-memory host's values behind their opaque handles: copies of clip and
// shot values refer to the same object, copies of lists, timecodes and frame
// rates are values of their own, and an empty value stays empty when copied.

#include <gtest/gtest.h>

#include <string>

#include "hostsim/clip_library.h"

namespace {

// Both the copy-constructed handle and the assigned handle must resolve to the very SimClip that
// filled the original, and must read its name.
TEST(HandlesTest, ClipAndShotCopiesReferToTheSameObject) {
  hostsim::SimCard card(0);
  hostsim::SimClip& clip = card.AddClip("A001", 10);
  CClip filled;
  ASSERT_EQ(clip.GetClip(filled), 0);
  CClip copy(filled);
  CClip assigned;
  assigned = copy;
  for (CClip* value : {&copy, &assigned}) {
    EXPECT_EQ(hostsim::BodyOf(*value).get(), &clip);
    std::string name;
    EXPECT_EQ(value->GetName(name), 0);
    EXPECT_EQ(name, "A001");
  }
  assigned = CClip();  // an empty value empties the one it is assigned to
  EXPECT_EQ(hostsim::BodyOf(assigned), nullptr);
  unsigned long duration = 0;
  // The emptied handle fails with -1 instead of reading a record.
  EXPECT_EQ(assigned.GetDuration(duration), -1);

  hostsim::SimShot shot;
  shot.Add(clip);
  CShot shotCopy(shot);
  CShot shotAssigned;
  shotAssigned = shotCopy;
  // A shot handle that is copied and then assigned still resolves to the shot's own object, so its
  // list holds the clip added above.
  EXPECT_EQ(hostsim::BodyOf(shotAssigned), hostsim::BodyOf(shot));
  q7_middle_clip_manager::CClipIterator clips;
  EXPECT_EQ(shotAssigned.GetClipList(clips), 0);
  EXPECT_EQ(clips.Current(), &clip);
}

TEST(HandlesTest, EmptyValuesStayEmptyWhenCopied) {
  CClip empty;
  CClip copy(empty);
  std::string name;
  EXPECT_EQ(copy.GetName(name), -1);
  CShot emptyShot;
  CShot shotCopy(emptyShot);
  q7_middle_clip_manager::CClipIterator clips;
  EXPECT_EQ(shotCopy.GetClipList(clips), -1);
  EXPECT_EQ(shotCopy.Get3DPair(), nullptr);
}

TEST(HandlesTest, ListTimecodeAndFrameRateCopiesAreValuesOfTheirOwn) {
  hostsim::SimCard card(0);
  IClip* a = &card.AddClip("A", 1);
  IClip* b = &card.AddClip("B", 1);
  q7_middle_clip_manager::CClipIterator list;
  hostsim::HandleAccess::Fill(list, {a, b});
  // Moves to position 1, clip b, before the copy is taken.
  list.Next();
  q7_middle_clip_manager::CClipIterator copy(list);
  EXPECT_EQ(copy.Current(), b);  // the position travels with the copy
  list.Reverse();
  // Reversing list does not reach the copy, which still shows b from its own position.
  EXPECT_EQ(list.Current(), b);
  EXPECT_EQ(copy.Current(), b);
  // Stepping the copy past the end leaves list where it was.
  copy.Next();
  EXPECT_TRUE(copy.IsEnd());
  EXPECT_FALSE(list.IsEnd());
  q7_middle_clip_manager::CClipIterator assigned;
  assigned = copy;
  EXPECT_EQ(assigned.Count(), 2);
  EXPECT_TRUE(assigned.IsEnd());

  CTimecode start;
  unsigned char bytes[4] = {0x05, 0x00, 0x00, 0x01};  // 01:00:00:05
  ASSERT_EQ(start.SetData(bytes), 0);
  CTimecode later(start);
  // Incrementing the copy by 10 must not move start, so their counts differ by exactly 10.
  ASSERT_EQ(later.Increment(10), 0);
  CTimecode assignedTc;
  assignedTc = start;
  unsigned long startFrames = 0, laterFrames = 0, assignedFrames = 0;
  ASSERT_EQ(start.GetTotalFrame(&startFrames), 0);
  ASSERT_EQ(later.GetTotalFrame(&laterFrames), 0);
  ASSERT_EQ(assignedTc.GetTotalFrame(&assignedFrames), 0);
  EXPECT_EQ(laterFrames, startFrames + 10);
  EXPECT_EQ(assignedFrames, startFrames);

  CFrameRate thirty(0x010000B2);
  CFrameRate rate(0x02000099);
  // After assignment and then copying, the rate carries thirty's code, not 0x02000099's.
  rate = thirty;
  CFrameRate copyRate(rate);
  EXPECT_EQ(copyRate.GetRate(), 30);
  EXPECT_EQ(hostsim::HandleAccess::Code(copyRate), 0x010000B2UL);
}

TEST(HandlesTest, CodecsKeepTheirBytesThroughCopies) {
  CCodec none;
  EXPECT_EQ(none.First(), 0);
  EXPECT_EQ(none.Second(), 0);
  EXPECT_EQ(none.Word(), 0);
  CCodec made = hostsim::MakeCodec(0x12, 0x34, 0x5678);
  CCodec copy(made);
  none = copy;
  for (const CCodec* codec : {&made, &copy, &none}) {
    EXPECT_EQ(codec->First(), 0x12);
    EXPECT_EQ(codec->Second(), 0x34);
    EXPECT_EQ(codec->Word(), 0x5678);
  }
  EXPECT_TRUE(hostsim::SameCodec(hostsim::MakeCodec(0x12, 0x64, 0x0100), CCodec::LUMENHD));
  EXPECT_FALSE(hostsim::SameCodec(made, CCodec::LUMENHD));
}

}  // namespace
