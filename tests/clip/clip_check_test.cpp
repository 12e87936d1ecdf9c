// The 3D slave's check of the clip the master published, and the clip-to-
// record comparison.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camlink/lk_functions.h"
#include "hostsim/clip_library.h"
#include "clip/expect_log.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::Op;
using hostsim::SimCard;
using hostsim::SimClip;
using hostsim::SimShot;

// Each test starts in the 3D slave role, the only role in which ChkSlaveClip checks a shot. The
// shot holds X (card 0, 100) followed by Y (card 1, 250).
class ClipCheckTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    BecomeSlave3D();
    m_shot.Add(m_card0.AddClip("X", 100)).Add(m_last);
  }

  // Writes the command file first, because ChkSlaveClip reads it from disk on each call.
  int Check(const std::string& file) {
    WriteFile(Path("Cmd_ChkClip"), file);
    return Mgr().ChkSlaveClip(&m_shot);
  }

  SimCard m_card0{0};
  SimCard m_card1{1};
  // Initialised from m_card1, so it must stay declared after m_card1: members are initialised in
  // declaration order.
  SimClip& m_last = m_card1.AddClip("Y", 250);  // the shot's last clip
  SimShot m_shot;
};

TEST_F(ClipCheckTest, ShotEndingWithThePublishedClipPasses) {
  // Y is on card 1, hence slot 1. The "2 TOTAL" line does not count as a clip line and does not
  // fail the check.
  EXPECT_EQ(Check("[CMD] Cmd_ChkClip\n1 Y 250\n2 TOTAL 250"), 0);
  EXPECT_EQ(LogCount(hostsim::kInfo, "ChkSlaveClip", "ChkSlaveClip START"), 1);
  EXPECT_EQ(LogCount(hostsim::kTrace, "ChkSlaveClip", "Check(1:Y:250)"), 1);
  EXPECT_EQ(LogCount(hostsim::kInfo, "ChkSlaveClip", "ChkSlaveClip END"), 1);
}

// The last clip is found by walking the list: a shot of one clip has it as
// its first.
TEST_F(ClipCheckTest, ShotOfOneClipIsCheckedByThatClip) {
  SimShot single;
  single.Add(m_last);
  WriteFile(Path("Cmd_ChkClip"), "[CMD] Cmd_ChkClip\n1 Y 250\n");
  EXPECT_EQ(Mgr().ChkSlaveClip(&single), 0);
  WriteFile(Path("Cmd_ChkClip"), "[CMD] Cmd_ChkClip\n1 X 100\n");
  // The file names X, but the shot's only clip, and so its last, is Y.
  EXPECT_EQ(Mgr().ChkSlaveClip(&single), -11);  // another clip
}

TEST_F(ClipCheckTest, FileDecidesTheResult) {
  struct Case {
    const char* what;
    const char* file;
    int result;
    std::vector<Message> messages;
  };
  // -10 means no usable clip line: none present, malformed, or slot 2 only. -11 means a clip line
  // that differs from the shot's last clip. The unmatch message lists the clip's value and then
  // the file's for name, slot and duration. For example, the duration case logs (Dur:250 251) and
  // returns -11.
  const Case cases[] = {
      {"no clip line", "[CMD] Cmd_ChkClip\n2 TOTAL 0", -10, {}},
      {"duration one unit longer",
       "[CMD] Cmd_ChkClip\n1 Y 251\n2 TOTAL 251",
       -11,
       {{hostsim::kInfo, "unmatch(Name:Y Y)(Slot:1 1)(Dur:250 251)"}}},
      {"name in another letter case",
       "[CMD] Cmd_ChkClip\n1 y 250\n",
       -11,
       {{hostsim::kInfo, "unmatch(Name:Y y)(Slot:1 1)(Dur:250 250)"}}},
      {"other slave card",
       "[CMD] Cmd_ChkClip\n0 Y 250\n",
       -11,
       {{hostsim::kInfo, "unmatch(Name:Y Y)(Slot:1 0)(Dur:250 250)"}}},
      {"slot beyond the slave's cards",
       "[CMD] Cmd_ChkClip\n2 Y 250\n",
       -10,
       {{hostsim::kTrace, "Check(2:Y:250)"}}},
      {"duration missing", "[CMD] Cmd_ChkClip\n1 Y\n", -10, {{hostsim::kWarn, "Invalid line(1 Y)"}}},
      {"slot not a number",
       "[CMD] Cmd_ChkClip\n1x Y 250\n",
       -10,
       {{hostsim::kWarn, "Invalid line(1x Y 250)"}}},
      {"blank and [CMD] lines anywhere",
       "\n[CMD] Cmd_ChkClip\n\n1 Y 250\n[CMD] again\n\n2 TOTAL 250\n",
       0,
       {}},
      {"every clip line describes the last clip", "[CMD] Cmd_ChkClip\n1 Y 250\n1 Y 250\n", 0, {}},
      {"a later clip line differs",
       "[CMD] Cmd_ChkClip\n1 Y 250\n1 X 100\n",
       -11,
       {{hostsim::kInfo, "unmatch(Name:Y X)(Slot:1 1)(Dur:250 100)"}}},
      {"the first failing line ends the reading",
       "[CMD] Cmd_ChkClip\n1 Y 251\nnot a clip line\n",
       -11,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    EXPECT_EQ(Check(c.file), c.result);
    ExpectLoggedOnce("ChkSlaveClip", c.messages);
    // Success ends with the END message. Failure logs "Err(<code>)" at warning level instead.
    if (c.result == 0) {
      EXPECT_EQ(LogCount(hostsim::kInfo, "ChkSlaveClip", "ChkSlaveClip END"), 1);
    } else {
      EXPECT_EQ(LogCount(hostsim::kWarn, "ChkSlaveClip",
                         "ChkSlaveClip Err(" + std::to_string(c.result) + ")"),
                1);
    }
    // Reading stops at the first failing line, so a later malformed line is never logged.
    EXPECT_EQ(hostsim::SimLog::CountContaining("Invalid line(not a clip line)"), 0);
  }
}

TEST_F(ClipCheckTest, ClipThatCannotBeReadFailsTheCheck) {
  const std::string file = "[CMD] Cmd_ChkClip\n1 Y 250\n";
  SimShot empty;
  WriteFile(Path("Cmd_ChkClip"), file);
  // A shot without clips has no current clip to compare, which gives -10 and not -11.
  EXPECT_EQ(Mgr().ChkSlaveClip(&empty), -10);
  EXPECT_EQ(LogCount(hostsim::kWarn, "ChkSlaveClip", "clipIt.Current() Err"), 1);

  hostsim::SimLog::Clear();
  m_last.Fail(Op::kClipFill);
  EXPECT_EQ(Check(file), -10);
  EXPECT_EQ(LogCount(hostsim::kWarn, "ChkSlaveClip", "clipIt.Current() Err"), 1);
  // m_last is shared by the rest of the test, so its clip reading is restored before the name
  // check.
  m_last.Heal(Op::kClipFill);

  hostsim::SimLog::Clear();
  m_last.Fail(Op::kName);
  EXPECT_EQ(Check(file), -10);
  // A failed name query ends the check with -10 before any comparison is logged.
  EXPECT_EQ(hostsim::SimLog::CountContaining("unmatch"), 0);
  EXPECT_EQ(LogCount(hostsim::kWarn, "ChkSlaveClip", "ChkSlaveClip Err(-10)"), 1);
}

TEST_F(ClipCheckTest, OnlyThe3DSlaveChecksAShotAndOnlyWithAFile) {
  WriteFile(Path("Cmd_ChkClip"), "[CMD] Cmd_ChkClip\n1 Y 250\n");
  EXPECT_EQ(Mgr().ChkSlaveClip(nullptr), -10);
  BecomeMaster3D();
  EXPECT_EQ(Mgr().ChkSlaveClip(&m_shot), -10);
  // Both the null shot and the master role are refused as invalid arguments, before START is
  // logged.
  EXPECT_EQ(LogCount(hostsim::kError, "ChkSlaveClip", "Invalid Argument"), 2);
  EXPECT_EQ(hostsim::SimLog::CountContaining("START"), 0);

  BecomeSlave3D();
  ASSERT_EQ(remove(Path("Cmd_ChkClip").c_str()), 0);
  // With no command file the slave check fails with -10 and logs the open error with the path.
  EXPECT_EQ(Mgr().ChkSlaveClip(&m_shot), -10);
  EXPECT_EQ(LogCount(hostsim::kError, "ChkSlaveClip", Path("Cmd_ChkClip") + " open err"), 1);
}

TEST_F(ClipCheckTest, IsMatchClipComparesDurationSlotAndExactName) {
  SimClip& a1 = m_card1.AddClip("A1", 300);
  struct Case {
    const char* what;
    PlayClipInfo record;
    Op failing;  // Op::kCount: none
    bool match;
  };
  // Names are compared exactly, including letter case and length. When a query fails, the
  // comparison uses slot 0xFFFFFFFF, duration 0 and an empty name, so a record holding those
  // values still matches.
  const Case cases[] = {
      {"same clip", {1, "A1", 300}, Op::kCount, true},
      {"duration one unit shorter", {1, "A1", 299}, Op::kCount, false},
      {"other slot", {0, "A1", 300}, Op::kCount, false},
      {"longer name", {1, "A10", 300}, Op::kCount, false},
      {"other letter case", {1, "a1", 300}, Op::kCount, false},
      {"failed slot query meets a record of all ones", {0xFFFFFFFFu, "A1", 300}, Op::kSlotNumber,
       true},
      {"failed duration query meets a record of zero", {1, "A1", 0}, Op::kDuration, true},
      {"failed name query meets an empty name", {1, "", 300}, Op::kName, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // a1 is reused across cases, so every failure is cleared before the case's own failure is set.
    a1.HealAll();
    if (c.failing != Op::kCount) a1.Fail(c.failing);
    CClip clip;
    ASSERT_EQ(a1.GetClip(clip), 0);
    PlayClipInfo record = c.record;
    EXPECT_EQ(IsMatchClip(clip, record), c.match);
  }
}

}  // namespace
}  // namespace camlink_test
