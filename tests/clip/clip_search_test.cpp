// Finding a clip by slot and name on the slave's cards.

#include <gtest/gtest.h>

#include <string>

#include "camlink/link_mgr.h"
#include "clip/slave_library.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::Op;

class ClipSearchTest : public LinkTest {
 protected:
  // Runs SearchClip with the fixture's two card roots: slot 0 is card0 and slot 1 is card1.
  bool Search(unsigned long slot, std::string name, unsigned long duration) {
    return Mgr().SearchClip(m_lib.roots, m_found, slot, name, duration);
  }
  std::string FoundName() {
    std::string name;
    m_found.GetName(name);
    return name;
  }

  SlaveLibrary m_lib;
  hostsim::SimClip& m_a = m_lib.card0.AddClip("A", 100);
  // One below all ones, to show that only the exact all-ones duration acts as a wildcard.
  hostsim::SimClip& m_b = m_lib.card1.AddClip("B", 0xFFFFFFFEUL);
  CClip m_found;
};

TEST_F(ClipSearchTest, FindsTheNamedClipOnTheSlotsCard) {
  EXPECT_TRUE(Search(0, "A", 100));
  EXPECT_EQ(hostsim::BodyOf(m_found).get(), &m_a);
  EXPECT_TRUE(Search(1, "B", 0xFFFFFFFEUL));
  EXPECT_EQ(FoundName(), "B");
  EXPECT_TRUE(hostsim::SimLog::Lines().empty());
}

TEST_F(ClipSearchTest, DurationOfAllOnesAcceptsAnyDuration) {
  // Durations of 100 and 0xFFFFFFFE are both accepted when the search asks for all ones.
  EXPECT_TRUE(Search(0, "A", 0xFFFFFFFFUL));
  EXPECT_TRUE(Search(1, "B", 0xFFFFFFFFUL));
}

TEST_F(ClipSearchTest, OtherDurationIsRefused) {
  // The message shows the requested duration and then the clip's own.
  EXPECT_FALSE(Search(0, "A", 101));
  EXPECT_EQ(LogCount(hostsim::kWarn, "SearchClip", "Unmatch Duration (0:A) (dur:101 <> 100)"), 1);
  EXPECT_FALSE(Search(0, "A", 99));
  EXPECT_EQ(LogCount(hostsim::kWarn, "SearchClip", "Unmatch Duration (0:A) (dur:99 <> 100)"), 1);
}

TEST_F(ClipSearchTest, ClipMissingFromTheCardIsNotFound) {
  EXPECT_FALSE(Search(1, "A", 100));
  EXPECT_EQ(LogCount(hostsim::kWarn, "SearchClip", "Not Found (1:A)"), 1);
  // The name match is case-sensitive: "a" does not find "A".
  EXPECT_FALSE(Search(0, "a", 100));
  EXPECT_EQ(LogCount(hostsim::kWarn, "SearchClip", "Not Found (0:a)"), 1);
  // A search failure on the card is reported the same way as a missing clip.
  m_lib.card0.Fail(Op::kSearch);
  EXPECT_FALSE(Search(0, "A", 100));
  EXPECT_EQ(LogCount(hostsim::kWarn, "SearchClip", "Not Found (0:A)"), 1);
}

TEST_F(ClipSearchTest, DeletedClipIsNotFoundAgain) {
  ASSERT_TRUE(m_lib.card0.DeleteClip("A"));
  EXPECT_FALSE(Search(0, "A", 100));
}

TEST_F(ClipSearchTest, SlotWithoutCardRootAnswersFalseSilently) {
  q7_middle_clip_manager::CRoot* noSecond[2] = {&m_lib.card0, nullptr};
  std::string name = "B";
  // A missing root, a null root array and a slot beyond the two roots all answer false. None of
  // them logs anything or sets m_found.
  EXPECT_FALSE(Mgr().SearchClip(noSecond, m_found, 1, name, 0xFFFFFFFFUL));
  EXPECT_FALSE(Mgr().SearchClip(nullptr, m_found, 0, name, 0xFFFFFFFFUL));
  // The root array has two entries; other slots have no card.
  EXPECT_FALSE(Search(2, "B", 0xFFFFFFFFUL));
  EXPECT_TRUE(hostsim::SimLog::Lines().empty());
  EXPECT_EQ(hostsim::BodyOf(m_found), nullptr);
}

}  // namespace
}  // namespace camlink_test
