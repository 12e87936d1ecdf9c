// The facade's questions about a shot's 3D pairing and its clip lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camlink/link_if.h"
#include "hostsim/clip_library.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::Op;
using hostsim::PairQuery;
using hostsim::SimShot;

// Walks the iterator from First until IsEnd and collects each clip's name in walking order, so an
// empty iterator gives an empty vector; the iterator is left at its end.
std::vector<std::string> Names(q7_middle_clip_manager::CClipIterator& clips) {
  std::vector<std::string> names;
  for (clips.First(); !clips.IsEnd(); clips.Next()) {
    std::string name;
    clips.Current()->GetName(name);
    names.push_back(name);
  }
  return names;
}

// m_card is declared before the clip references, so it is built before AddClip hands them out; the
// four clips sit on card slot 0 with durations 10, 20, 30 and 40.
class ShotQueriesTest : public LinkTest {
 protected:
  hostsim::SimCard m_card{0};
  hostsim::SimClip& m_own1 = m_card.AddClip("OWN1", 10);
  hostsim::SimClip& m_own2 = m_card.AddClip("OWN2", 20);
  hostsim::SimClip& m_right1 = m_card.AddClip("RIGHT1", 30);
  hostsim::SimClip& m_right2 = m_card.AddClip("RIGHT2", 40);
};

// For each of the seven answers, only that one is set on a fresh shot's pair, and all seven
// questions are asked: exactly one must be true. Is3DShot stays false whichever single answer is
// set, so it follows none of them.
TEST_F(ShotQueriesTest, EachQueryForwardsToItsOwnAnswerOfThe3DPair) {
  struct Query {
    PairQuery answer;
    // A pointer to a CLinkIF member taking a CShot&, called through link.*ask, so one loop can ask
    // every question.
    bool (CLinkIF::*ask)(CShot&);
  };
  const Query queries[] = {
      {PairQuery::kPlayable3D, &CLinkIF::IsPlayable3DShot},
      {PairQuery::kPairComplete, &CLinkIF::IsPairCompleteShot},
      {PairQuery::kLRCorrect, &CLinkIF::IsLRCorrectShot},
      {PairQuery::kConcludedOneSide, &CLinkIF::IsConcludedOneSide},
      {PairQuery::kValidVersion, &CLinkIF::IsValidVersion},
      {PairQuery::kError, &CLinkIF::IsError},
      {PairQuery::kCanSalvage, &CLinkIF::CanSalvage},
  };
  CLinkIF link;
  // Nothing is ever set on this pair, so every question must answer false for it.
  SimShot withoutPair;
  for (const Query& set : queries) {
    SimShot shot;
    shot.Pair().Set(set.answer, true);
    for (const Query& asked : queries) {
      EXPECT_EQ((link.*asked.ask)(shot), asked.answer == set.answer)
          << "set " << static_cast<int>(set.answer) << ", asked "
          << static_cast<int>(asked.answer);
    }
    EXPECT_FALSE((link.*set.ask)(withoutPair));
    EXPECT_FALSE(link.Is3DShot(shot));
  }
}

TEST_F(ShotQueriesTest, ClipListDeliversTheClipsOfTheType) {
  SimShot both;
  both.Add(m_own1).Add(m_own2).AddRight(m_right1);
  SimShot ownOnly;
  ownOnly.Add(m_own1);
  SimShot rightOnly;
  rightOnly.AddRight(m_right1).AddRight(m_right2);

  struct Case {
    const char* what;
    SimShot& shot;
    int type;
    int result;
    std::vector<std::string> names;
  };
  // Auto gives the own list when the shot has own clips and the right list otherwise. Type 7 is
  // outside the enum, is cast through int, and is answered like own.
  const Case cases[] = {
      {"auto, own clips first", both, LK_CLIPLIST_AUTO, 0, {"OWN1", "OWN2"}},
      {"own", both, LK_CLIPLIST_OWN, 0, {"OWN1", "OWN2"}},
      {"right", both, LK_CLIPLIST_RIGHT, 0, {"RIGHT1"}},
      {"unknown type as own", both, 7, 0, {"OWN1", "OWN2"}},
      {"auto without 3D pair", ownOnly, LK_CLIPLIST_AUTO, 0, {"OWN1"}},
      {"own without 3D pair", ownOnly, LK_CLIPLIST_OWN, 0, {"OWN1"}},
      {"right without 3D pair", ownOnly, LK_CLIPLIST_RIGHT, -1, {"UNTOUCHED"}},
      {"auto without own clips", rightOnly, LK_CLIPLIST_AUTO, 0, {"RIGHT1", "RIGHT2"}},
      {"own without own clips", rightOnly, LK_CLIPLIST_OWN, 0, {}},
  };
  CLinkIF link;
  // Every iterator starts out holding this clip, so a list that is never filled still shows
  // "UNTOUCHED". Only the right-eye request on a shot without a 3D pair returns -1 and keeps it;
  // an empty own list replaces it with nothing.
  hostsim::SimClip& untouched = m_card.AddClip("UNTOUCHED", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    q7_middle_clip_manager::CClipIterator clips;
    hostsim::HandleAccess::Fill(clips, {&untouched});
    EXPECT_EQ(link.GetClipList(c.shot, clips, static_cast<LK_CLIPLIST_TYPE>(c.type)), c.result);
    EXPECT_EQ(Names(clips), c.names);
  }
}

// Auto on a shot without own clips fills the own list and then the right list, and returns the
// right list's result: 0 while only the own list fails with -4, and -6 once the pair's right list
// fails.
TEST_F(ShotQueriesTest, ClipListResultIsThatOfTheLastListFilled) {
  SimShot rightOnly;
  rightOnly.AddRight(m_right1).Fail(Op::kOwnClipList, -4);
  CLinkIF link;
  q7_middle_clip_manager::CClipIterator clips;
  EXPECT_EQ(link.GetClipList(rightOnly, clips, LK_CLIPLIST_OWN), -4);
  EXPECT_EQ(link.GetClipList(rightOnly, clips, LK_CLIPLIST_AUTO), 0);
  EXPECT_EQ(Names(clips), std::vector<std::string>{"RIGHT1"});
  // The failure is set on the pair, not the shot, because the right-eye list is asked of the pair.
  rightOnly.Pair().Fail(Op::kRightClipList, -6);
  q7_middle_clip_manager::CClipIterator fresh;
  EXPECT_EQ(link.GetClipList(rightOnly, fresh, LK_CLIPLIST_AUTO), -6);
  EXPECT_EQ(link.GetClipList(rightOnly, fresh, LK_CLIPLIST_RIGHT), -6);
}

// Own and right counts are added: 2+2=4, 1+0=1, 0+2=2. Once the own list fails, only the right
// list's 2 remain.
TEST_F(ShotQueriesTest, ClipNumberCountsOwnAndRightEyeClips) {
  SimShot both;
  both.Add(m_own1).Add(m_own2).AddRight(m_right1).AddRight(m_right2);
  SimShot ownOnly;
  ownOnly.Add(m_own1);
  SimShot rightOnly;
  rightOnly.AddRight(m_right1).AddRight(m_right2);
  CLinkIF link;
  EXPECT_EQ(link.GetClipNum(both), 4);
  EXPECT_EQ(link.GetClipNum(ownOnly), 1);
  EXPECT_EQ(link.GetClipNum(rightOnly), 2);
  both.Fail(Op::kOwnClipList);
  EXPECT_EQ(link.GetClipNum(both), 2);  // a failed list counts as what it holds
}

}  // namespace
}  // namespace camlink_test
