// The 3D slave's pairing of the master's play list with its own shots.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clip/slave_library.h"
#include "clip/expect_log.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::Op;
using hostsim::SimClip;
using hostsim::SimShot;

// The published play list of two shots: the first with A and B, the second
// with C.
const char kPlayList[] = "[CMD] Cmd_PL\n0 A 100\n0 B 200\n1 C 300\n2 TOTAL 600";

// The slave's clips: A, B and W on the card in slot 0, C and X in slot 1.
struct Clips {
  // References to clips on m_lib's cards, so each case builds its shots from the very clips the
  // cards hold.
  SimClip& a;
  SimClip& b;
  SimClip& c;
  SimClip& w;
  SimClip& x;
};

// Every test starts as the 3D slave, the role in which GetSlaveShotList accepts its arguments.
class ShotListTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    BecomeSlave3D();
  }

  int Pair(const std::string& file) { return Pair(file, m_lib.shots); }
  // The file replaces any earlier Cmd_PL before each call, while paired shots are appended to
  // m_paired.
  int Pair(const std::string& file, hostsim::SimShotManager& shots) {
    WriteFile(Path("Cmd_PL"), file);
    return Mgr().GetSlaveShotList(&shots, m_lib.roots, &m_paired, LK_CMD_PL);
  }
  // Shots are compared by body, so a paired CShot matches the slave shot it was built from.
  void ExpectPaired(const std::vector<const SimShot*>& expected) {
    ASSERT_EQ(m_paired.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(hostsim::BodyOf(m_paired[i]), hostsim::BodyOf(*expected[i])) << "shot " << i;
    }
  }

  SlaveLibrary m_lib;
  // m_clips is initialised after m_lib because it is declared after it. Moving it above m_lib
  // would bind references to clips on cards not yet built.
  Clips m_clips{m_lib.card0.AddClip("A", 100), m_lib.card0.AddClip("B", 200),
                m_lib.card1.AddClip("C", 300), m_lib.card0.AddClip("W", 50),
                m_lib.card1.AddClip("X", 70)};
  // m_a and m_c in turn depend on m_clips being declared before them.
  SimClip& m_a = m_clips.a;
  SimClip& m_c = m_clips.c;
  std::vector<CShot> m_paired;
};

TEST_F(ShotListTest, EachRunOfClipsIsPairedWithTheShotThatHoldsIt) {
  SimShot& first = m_lib.shots.NewShot().Add(m_a).Add(m_clips.b);
  SimShot& second = m_lib.shots.NewShot().Add(m_c);

  // A and B form the first run and are paired with the shot holding them. C, in slot 1, pairs with
  // the second shot. The trace logs each clip checked.
  EXPECT_EQ(Pair(kPlayList), 0);
  ExpectPaired({&first, &second});
  EXPECT_EQ(LogCount(hostsim::kInfo, "GetSlaveShotList", "GetSlaveShotList START"), 1);
  EXPECT_EQ(LogCount(hostsim::kTrace, "GetSlaveShotList", "Check(0:B:200)"), 1);
  EXPECT_EQ(LogCount(hostsim::kInfo, "GetSlaveShotList", "GetSlaveShotList END(2)"), 1);

  // The list is appended to, never emptied first.
  hostsim::SimLog::Clear();
  // Pairing the same file again adds two more shots, giving 4.
  EXPECT_EQ(Pair(kPlayList), 0);
  EXPECT_EQ(m_paired.size(), 4u);
  EXPECT_EQ(LogCount(hostsim::kInfo, "GetSlaveShotList", "GetSlaveShotList END(4)"), 1);
}

TEST_F(ShotListTest, PairingFollowsTheSlavesShotsAndTheTotal) {
  // Each case builds fresh slave shots from the shared clips and pairs one file. It then checks
  // the result, how many shots were appended and which messages were logged once.
  struct Case {
    const char* what;
    const char* file;
    std::function<void(hostsim::SimShotManager&, const Clips&)> build;  // the slave's shots
    int result;
    size_t paired;
    std::vector<Message> messages;
  };
  const Case cases[] = {
      {"leading clips of a shot are passed over", kPlayList,
       [](hostsim::SimShotManager& s, const Clips& k) {
         // W comes before A in the slave's first shot and is passed over until a clip matches the
         // first line.
         s.NewShot().Add(k.w).Add(k.a).Add(k.b);
         s.NewShot().Add(k.c);
       },
       0, 2, {}},
      {"a shot with an extra clip meets the next run's first line", kPlayList,
       [](hostsim::SimShotManager& s, const Clips& k) {
         // X follows B in the slave's first shot, so the next line, C, meets X instead, and the
         // pairing fails.
         s.NewShot().Add(k.a).Add(k.b).Add(k.x);
         s.NewShot().Add(k.c);
       },
       -1, 0,
       {{hostsim::kWarn, "Invalid Shot Data(C)"},
        {hostsim::kWarn, "Can't find clip(C)"},
        {hostsim::kWarn, "Invalid Dur(Master:-1 Slave:300)"}}},
      {"the last shot with an extra clip meets the total line", kPlayList,
       [](hostsim::SimShotManager& s, const Clips& k) {
         // The first shot pairs before the second meets the total line, so one shot is appended
         // although the call fails.
         s.NewShot().Add(k.a).Add(k.b);
         s.NewShot().Add(k.c).Add(k.x);
       },
       -1, 1,
       {{hostsim::kError, "Next clip Exist!"},
        {hostsim::kWarn, "Can't find clip(C)"},
        {hostsim::kWarn, "Invalid Dur(Master:-1 Slave:600)"}}},
      {"a shot with an extra clip at the end of a file without total line",
       "[CMD] Cmd_PL\n1 C 300\n",
       [](hostsim::SimShotManager& s, const Clips& k) { s.NewShot().Add(k.c).Add(k.x); },
       -1, 0, {{hostsim::kError, "Next clip Exist!"}}},
      {"a shot that ends early leaves the rest of the run to the next shot", kPlayList,
       [](hostsim::SimShotManager& s, const Clips& k) {
         // A shot holding only A leaves B to the next shot, so three shots pair with the file's
         // two runs.
         s.NewShot().Add(k.a);
         s.NewShot().Add(k.b);
         s.NewShot().Add(k.c);
       },
       0, 3, {}},
      {"missing total line", "[CMD] Cmd_PL\n0 A 100\n0 B 200\n1 C 300\n",
       [](hostsim::SimShotManager& s, const Clips& k) {
         // Without a TOTAL line the master total is logged as -1, against the slave's
         // 100+200+300=600.
         s.NewShot().Add(k.a).Add(k.b);
         s.NewShot().Add(k.c);
       },
       -1, 2, {{hostsim::kWarn, "Invalid Dur(Master:-1 Slave:600)"}}},
      {"totals differ", "[CMD] Cmd_PL\n0 A 100\n0 B 200\n1 C 300\n2 TOTAL 601",
       [](hostsim::SimShotManager& s, const Clips& k) {
         // The file's 601 against the 600 summed from the paired clips fails the call, though both
         // shots stay appended.
         s.NewShot().Add(k.a).Add(k.b);
         s.NewShot().Add(k.c);
       },
       -1, 2, {{hostsim::kWarn, "Invalid Dur(Master:601 Slave:600)"}}},
      {"clip on the other card", "[CMD] Cmd_PL\n1 A 100\n2 TOTAL 100",
       [](hostsim::SimShotManager& s, const Clips& k) { s.NewShot().Add(k.a); },
       -1, 0,
       {{hostsim::kInfo, "A not found"}, {hostsim::kWarn, "Invalid Dur(Master:-1 Slave:0)"}}},
      {"clip of another duration", "[CMD] Cmd_PL\n0 A 101\n2 TOTAL 101",
       [](hostsim::SimShotManager& s, const Clips& k) { s.NewShot().Add(k.a); },
       -1, 0, {{hostsim::kInfo, "A duration unmatch(100 != 101)"}}},
      {"clip that belongs to no shot", "[CMD] Cmd_PL\n0 A 100\n2 TOTAL 100",
       [](hostsim::SimShotManager&, const Clips&) {},
       -1, 0, {{hostsim::kInfo, "Can't find shot A"}}},
      {"slot beyond the slave's cards", "[CMD] Cmd_PL\n2 A 100\n2 TOTAL 100",
       [](hostsim::SimShotManager& s, const Clips& k) { s.NewShot().Add(k.a); },
       -1, 0,
       {{hostsim::kTrace, "Check(2:A:100)"}, {hostsim::kWarn, "Invalid Dur(Master:-1 Slave:0)"}}},
      {"malformed line before a run", "[CMD] Cmd_PL\n0 A\n2 TOTAL 100",
       [](hostsim::SimShotManager& s, const Clips& k) { s.NewShot().Add(k.a); },
       -1, 0, {{hostsim::kWarn, "Invalid line(0 A)"}}},
      {"malformed line inside a run", "[CMD] Cmd_PL\n0 A 100\n0 B x\n2 TOTAL 300",
       [](hostsim::SimShotManager& s, const Clips& k) { s.NewShot().Add(k.a).Add(k.b); },
       -1, 0, {{hostsim::kWarn, "Invalid line(0 B x)"}, {hostsim::kWarn, "Can't find clip(A)"}}},
      // The clip listed after the malformed line is never paired: the call
      // fails although the totals read so far agree.
      {"malformed line after the total", "[CMD] Cmd_PL\n1 C 300\n2 TOTAL 300\ngarbage\n0 A 100",
       [](hostsim::SimShotManager& s, const Clips& k) {
         // C's run pairs before the malformed line ends the reading, so one shot is appended and
         // A's shot never is.
         s.NewShot().Add(k.c);
         s.NewShot().Add(k.a);
       },
       -1, 1, {{hostsim::kWarn, "Invalid line(garbage)"}, {hostsim::kWarn, "Create ShotList Err"}}},
      // A clip the shot's list cannot hand out is a clip that matches no line.
      {"a shot's clip list without a clip before the run", kPlayList,
       [](hostsim::SimShotManager& s, const Clips& k) {
         // The null clip before A is passed over like any leading clip.
         s.NewShot().AddNullClip().Add(k.a).Add(k.b);
         s.NewShot().Add(k.c);
       },
       0, 2, {}},
      {"a shot's clip list without a clip inside the run", kPlayList,
       [](hostsim::SimShotManager& s, const Clips& k) {
         // A null clip between A and B breaks the run, so B is not found where the file expects
         // it.
         s.NewShot().Add(k.a).AddNullClip().Add(k.b);
         s.NewShot().Add(k.c);
       },
       -1, 0, {{hostsim::kWarn, "Invalid Shot Data(B)"}, {hostsim::kWarn, "Can't find clip(B)"}}},
      {"a run that fails after totals that agree", "[CMD] Cmd_PL\n2 TOTAL 0\n0 Z 5",
       [](hostsim::SimShotManager&, const Clips&) {},
       -1, 0, {{hostsim::kInfo, "Z not found"}, {hostsim::kWarn, "Create ShotList Err"}}},
      {"only a zero total", "[CMD] Cmd_PL\n2 TOTAL 0", [](hostsim::SimShotManager&, const Clips&) {}, 0, 0,
       {{hostsim::kInfo, "GetSlaveShotList END(0)"}}},
      {"only the [CMD] line", "[CMD] Cmd_PL\n", [](hostsim::SimShotManager&, const Clips&) {}, -1, 0,
       {{hostsim::kWarn, "Invalid Dur(Master:-1 Slave:0)"}}},
      {"blank lines are skipped", "\n[CMD] Cmd_PL\n\n0 A 100\n\n2 TOTAL 100\n",
       [](hostsim::SimShotManager& s, const Clips& k) { s.NewShot().Add(k.a); },
       0, 1, {}},
  };
  // m_paired is cleared and a fresh shot manager is built for each case, so counts and logs belong
  // to that case alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    m_paired.clear();
    hostsim::SimShotManager shots;
    c.build(shots, m_clips);
    EXPECT_EQ(Pair(c.file, shots), c.result);
    EXPECT_EQ(m_paired.size(), c.paired);
    ExpectLoggedOnce("GetSlaveShotList", c.messages);
  }
}

TEST_F(ShotListTest, ClipLibraryFailuresEndThePairing) {
  const std::string file = "[CMD] Cmd_PL\n0 A 100\n2 TOTAL 100";
  SimShot& shot = m_lib.shots.NewShot().Add(m_a);
  struct Case {
    const char* what;
    hostsim::FaultSwitch& faulty;
    Op op;
    const char* message;
  };
  // Each case makes one library lookup fail. Because nothing pairs, the slave total stays 0
  // against a master total of -1.
  const Case cases[] = {
      {"card cannot find the clip", m_lib.card0, Op::kFindClip, "A not found"},
      {"duration cannot be read", m_a, Op::kDuration, "A duration unmatch(0 != 100)"},
      {"shot manager cannot find the shot", m_lib.shots, Op::kFindShot, "Can't find shot A"},
      {"shot's clip list cannot be read", *hostsim::BodyOf(shot), Op::kOwnClipList,
       "Can't find clip(A)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    c.faulty.Fail(c.op);
    EXPECT_EQ(Pair(file), -1);
    // The fault is healed right after the call, so the next case starts with a working library.
    c.faulty.Heal(c.op);
    EXPECT_EQ(hostsim::SimLog::CountContaining(c.message), 1);
    EXPECT_EQ(LogCount(hostsim::kWarn, "GetSlaveShotList", "Invalid Dur(Master:-1 Slave:0)"), 1);
  }
  // m_paired is never cleared in the loop, so its emptiness shows that no case appended a shot.
  EXPECT_TRUE(m_paired.empty());
}

TEST_F(ShotListTest, ReadsTheFileOfTheTypeItIsGiven) {
  SimShot& shot = m_lib.shots.NewShot().Add(m_c);
  WriteFile(Path("Cmd_ChkClip"), "[CMD] Cmd_ChkClip\n1 C 300\n2 TOTAL 300");
  // With LK_CMD_CHKCLIP the call reads Cmd_ChkClip instead of Cmd_PL, here pairing C in slot 1
  // with its shot.
  EXPECT_EQ(Mgr().GetSlaveShotList(&m_lib.shots, m_lib.roots, &m_paired, LK_CMD_CHKCLIP), 0);
  ExpectPaired({&shot});
}

TEST_F(ShotListTest, NeedsThe3DSlaveAndEveryArgument) {
  WriteFile(Path("Cmd_PL"), kPlayList);
  // Each array lacks one of the two card roots, and either gap is refused.
  q7_middle_clip_manager::CRoot* oneCard[2] = {&m_lib.card0, nullptr};
  q7_middle_clip_manager::CRoot* otherCard[2] = {nullptr, &m_lib.card1};
  EXPECT_EQ(Mgr().GetSlaveShotList(nullptr, m_lib.roots, &m_paired, LK_CMD_PL), -1);
  EXPECT_EQ(Mgr().GetSlaveShotList(&m_lib.shots, nullptr, &m_paired, LK_CMD_PL), -1);
  EXPECT_EQ(Mgr().GetSlaveShotList(&m_lib.shots, oneCard, &m_paired, LK_CMD_PL), -1);
  EXPECT_EQ(Mgr().GetSlaveShotList(&m_lib.shots, otherCard, &m_paired, LK_CMD_PL), -1);
  EXPECT_EQ(Mgr().GetSlaveShotList(&m_lib.shots, m_lib.roots, nullptr, LK_CMD_PL), -1);
  BecomeMaster3D();
  // Even with every argument valid, the 3D master is refused. All six refusals log Invalid
  // Argument, and none of them reaches START.
  EXPECT_EQ(Mgr().GetSlaveShotList(&m_lib.shots, m_lib.roots, &m_paired, LK_CMD_PL), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveShotList", "Invalid Argument"), 6);
  EXPECT_EQ(hostsim::SimLog::CountContaining("START"), 0);

  BecomeSlave3D();
  // With the file gone, the call fails to open it and logs its path.
  ASSERT_EQ(remove(Path("Cmd_PL").c_str()), 0);
  EXPECT_EQ(Mgr().GetSlaveShotList(&m_lib.shots, m_lib.roots, &m_paired, LK_CMD_PL), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveShotList", Path("Cmd_PL") + " open err"), 1);
}

}  // namespace
}  // namespace camlink_test
