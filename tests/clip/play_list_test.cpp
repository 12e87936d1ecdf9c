// The 3D master's publication of its right-eye clips.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/clip_library.h"
#include "link/link_mgr_access.h"
#include "support/full_disk.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::Op;
using hostsim::SimCard;
using hostsim::SimClip;
using hostsim::SimShot;

// Every test starts as the 3D master, so SetMasterClip and SetMasterClipList are accepted unless a
// test changes the role. The slave's cards sit in slots 2 and 3. As the expected files show, they
// are published as slots 0 and 1.
class PlayListTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    BecomeMaster3D();
  }

  // Publishes the shots; the result, with `same` in m_same.
  int Publish(std::vector<SimShot*> shots) {
    // SetMasterClipList takes CShot pointers, so the SimShot pointers are converted into a vector
    // of the base type; a null entry stays null.
    std::vector<CShot*> list(shots.begin(), shots.end());
    // Starting at true means a later expected false can only come from the manager writing the
    // flag.
    m_same = true;  // must be overwritten
    return Mgr().SetMasterClipList(&list, m_same);
  }
  std::string PlayListFile() { return ReadFile(Path("Cmd_PL")); }
  std::string ChkClipFile() { return ReadFile(Path("Cmd_ChkClip")); }

  // The slave's two cards as the master sees them.
  SimCard m_slaveCard0{2};
  SimCard m_slaveCard1{3};
  bool m_same = false;
};

// Only the shot's last right-eye clip is written, and the TOTAL line carries that clip's duration
// alone: 900, not 100+200+900=1200. R003 lies on the card in slot 3 and is written as slot 1.
TEST_F(PlayListTest, SingleClipPublicationCarriesTheShotsLastRightEyeClip) {
  SimShot shot;
  shot.AddRight(m_slaveCard0.AddClip("R001", 100))
      .AddRight(m_slaveCard0.AddClip("R002", 200))
      .AddRight(m_slaveCard1.AddClip("R003", 900));

  EXPECT_EQ(Mgr().SetMasterClip(LK_CMD_CHKCLIP, &shot), 0);
  EXPECT_EQ(ChkClipFile(), "[CMD] Cmd_ChkClip\n1 R003 900\n2 TOTAL 900");
  EXPECT_EQ(LogCount(hostsim::kTrace, "SetMasterClip", "ClipInfo(1:R003:900)"), 1);
}

TEST_F(PlayListTest, SingleClipPublicationFailureLeavesOnlyTheCmdLine) {
  struct Case {
    const char* what;
    std::function<void(SimShot&, SimClip&)> spoil;
    const char* message;  // at error level; null: nothing logged
  };
  // Each case spoils the shot so that one step of the clip lookup fails. The messages show
  // GetClipInfo's three results in the order duration, slot, name: failing duration with -3 and
  // name with -5 gives (-3,0,-5).
  const Case cases[] = {
      {"no 3D pair object", [](SimShot&, SimClip&) {}, nullptr},
      {"right clip list fails",
       [](SimShot& shot, SimClip& clip) {
         shot.AddRight(clip).Pair().Fail(Op::kRightClipList);
       },
       "GetRightClipList() Err"},
      {"no right-eye clip", [](SimShot& shot, SimClip&) { shot.Pair(); }, "clipIt.Current() Err"},
      {"clip cannot be filled",
       [](SimShot& shot, SimClip& clip) {
         shot.AddRight(clip);
         clip.Fail(Op::kClipFill);
       },
       "clipIt.Current() Err"},
      {"slot query fails",
       [](SimShot& shot, SimClip& clip) {
         shot.AddRight(clip);
         clip.Fail(Op::kSlotNumber, -7);
       },
       "GetClipInfo(0,-7,0) Err"},
      {"duration and name queries fail",
       [](SimShot& shot, SimClip& clip) {
         shot.AddRight(clip);
         clip.Fail(Op::kDuration, -3);
         clip.Fail(Op::kName, -5);
       },
       "GetClipInfo(-3,0,-5) Err"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    SimShot shot;
    // The clip name carries the case text, so each pass adds a distinct clip to the shared card.
    c.spoil(shot, m_slaveCard0.AddClip(std::string("R_") + c.what, 100));
    EXPECT_EQ(Mgr().SetMasterClip(LK_CMD_CHKCLIP, &shot), -1);
    // On failure the command line is still written, with its newline, but neither a clip line nor
    // a TOTAL line.
    EXPECT_EQ(ChkClipFile(), "[CMD] Cmd_ChkClip\n");
    if (c.message != nullptr) {
      EXPECT_EQ(LogCount(hostsim::kError, "SetMasterClip", c.message), 1);
    } else {
      // A shot without a pair object fails without any SetMasterClip log line.
      EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]SetMasterClip"), 0);
    }
  }
}

TEST_F(PlayListTest, OnlyThe3DMasterPublishesAndOnlyWhatItIsGiven) {
  SimShot shot;
  shot.AddRight(m_slaveCard0.AddClip("R001", 100));
  std::vector<CShot*> list{&shot};
  bool same = true;

  struct Role {
    const char* what;
    const char* mode3d;
    const char* modesync;
  };
  const Role roles[] = {{"3D slave", "2", nullptr},
                        {"sync master", nullptr, "1"},
                        {"sync slave", nullptr, "2"},
                        {"no role", nullptr, nullptr}};
  // For each refused role both calls return -1, and `same`, true before the first pass, comes back
  // false.
  for (const Role& role : roles) {
    SCOPED_TRACE(role.what);
    SetRole(role.mode3d, role.modesync);
    EXPECT_EQ(Mgr().SetMasterClip(LK_CMD_CHKCLIP, &shot), -1);
    EXPECT_EQ(Mgr().SetMasterClipList(&list, same), -1);
    EXPECT_FALSE(same);
  }
  BecomeMaster3D();
  // Even as the 3D master, a null shot or a null list is refused; neither call creates a file or
  // writes any log line.
  EXPECT_EQ(Mgr().SetMasterClip(LK_CMD_CHKCLIP, nullptr), -1);
  EXPECT_EQ(Mgr().SetMasterClipList(nullptr, same), -1);
  EXPECT_FALSE(FileExists(Path("Cmd_ChkClip")));
  EXPECT_FALSE(FileExists(Path("Cmd_PL")));
  EXPECT_TRUE(hostsim::SimLog::Lines().empty());
}

TEST_F(PlayListTest, FileThatCannotBeOpenedIsReported) {
  // A directory at each file's path makes opening it for writing fail, so both publications return
  // -1 and log the path with "open err".
  ASSERT_EQ(mkdir(Path("Cmd_PL").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("Cmd_ChkClip").c_str(), 0755), 0);
  SimShot shot;
  shot.AddRight(m_slaveCard0.AddClip("R001", 100));

  EXPECT_EQ(Publish({&shot}), -1);
  EXPECT_FALSE(m_same);
  EXPECT_EQ(LogCount(hostsim::kError, "SetMasterClipList", Path("Cmd_PL") + " open err"), 1);
  EXPECT_EQ(Mgr().SetMasterClip(LK_CMD_CHKCLIP, &shot), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetMasterClip", Path("Cmd_ChkClip") + " open err"), 1);
}

TEST_F(PlayListTest, PlayListHoldsEveryRightEyeClipInOrderAndTheirTotal) {
  SimShot first;
  first.AddRight(m_slaveCard0.AddClip("A", 100)).AddRight(m_slaveCard1.AddClip("B", 200));
  SimShot second;
  second.AddRight(m_slaveCard0.AddClip("C", 300));

  // The file marks no shot boundaries. The lines run A, B, C with their slots (card 2 as 0, card 3
  // as 1), and the TOTAL is 100+200+300=600. The info line counts the two shots given.
  ASSERT_EQ(Publish({&first, &second}), 0);
  EXPECT_EQ(PlayListFile(), "[CMD] Cmd_PL\n0 A 100\n1 B 200\n0 C 300\n2 TOTAL 600");
  EXPECT_EQ(LogCount(hostsim::kTrace, "SetMasterClipList", "Add PlayList(1:B:200)"), 1);
  EXPECT_EQ(LogCount(hostsim::kInfo, "SetMasterClipList", "SetMasterClipList(2)"), 1);
}

TEST_F(PlayListTest, RepeatedPublicationIsReportedSameUntilThePlayListIsCleared) {
  SimShot shot;
  shot.AddRight(m_slaveCard0.AddClip("A", 100)).AddRight(m_slaveCard0.AddClip("B", 200));

  // The first publication stores the list and reports a change. The second, with equal clips,
  // reports same, yet the file is written again.
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_FALSE(m_same);
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_TRUE(m_same);
  EXPECT_EQ(PlayListFile(), "[CMD] Cmd_PL\n0 A 100\n0 B 200\n2 TOTAL 300");  // rewritten
  // Clearing the stored list makes the next publication a change again.
  Mgr().ClearPlayList();
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_FALSE(m_same);
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_TRUE(m_same);
}

TEST_F(PlayListTest, CardEventMakesTheStoredPlayListStale) {
  SimShot shot;
  shot.AddRight(m_slaveCard0.AddClip("A", 100));
  ASSERT_EQ(Publish({&shot}), 0);
  char cardId[] = "CARD0001";
  // A slot queue event empties the stored play list, so the same shot is then reported as a
  // change.
  Mgr().SetSlotQueue(2, 1, cardId);
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_FALSE(m_same);
}

TEST_F(PlayListTest, AnyDifferenceFromTheStoredListIsAChangeAndReplacesIt) {
  SimClip& a1 = m_slaveCard0.AddClip("A1", 100);
  SimClip& b = m_slaveCard0.AddClip("B", 200);
  SimClip& a10 = m_slaveCard0.AddClip("A10", 100);
  SimClip& longerB = m_slaveCard0.AddClip("B", 201);
  SimClip& otherCardB = m_slaveCard1.AddClip("B", 200);
  SimClip& c = m_slaveCard0.AddClip("C", 1);

  struct Case {
    const char* what;
    std::vector<SimClip*> clips;
  };
  const Case cases[] = {
      {"a clip more at the end", {&a1, &b, &c}},
      {"the last clip missing", {&a1}},
      {"a name longer by one character", {&a10, &b}},
      {"another duration", {&a1, &longerB}},
      {"another card", {&a1, &otherCardB}},
      {"another order", {&b, &a1}},
  };
  // Base is published before each variant, so the stored list is A1, B whenever the variant is
  // compared. Each variant differs in one respect, and its second publication shows it replaced
  // the stored list.
  SimShot base;
  base.AddRight(a1).AddRight(b);
  for (const Case& variant : cases) {
    SCOPED_TRACE(variant.what);
    SimShot changed;
    for (SimClip* clip : variant.clips) changed.AddRight(*clip);
    ASSERT_EQ(Publish({&base}), 0);
    ASSERT_EQ(Publish({&changed}), 0);
    EXPECT_FALSE(m_same);
    ASSERT_EQ(Publish({&changed}), 0);
    EXPECT_TRUE(m_same);  // the changed list was stored
  }
}

TEST_F(PlayListTest, EmptyPublicationWritesAZeroTotalAndAlwaysReportsAChange) {
  // Two rounds show that an empty list is never reported as same, even right after one was stored.
  // The file then holds only the command line and a zero total.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Publish({}), 0);
    EXPECT_FALSE(m_same);
    EXPECT_EQ(PlayListFile(), "[CMD] Cmd_PL\n2 TOTAL 0");
  }
}

TEST_F(PlayListTest, TotalWrapsAt32Bits) {
  SimShot shot;
  // 0xFFFFFFF0 + 0x20 = 0x100000010. Only its low 32 bits, 0x10, are kept, so the TOTAL is 16
  // while each clip line keeps its full duration.
  shot.AddRight(m_slaveCard0.AddClip("A", 0xFFFFFFF0UL)).AddRight(m_slaveCard0.AddClip("B", 0x20));
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_EQ(PlayListFile(), "[CMD] Cmd_PL\n0 A 4294967280\n0 B 32\n2 TOTAL 16");
}

TEST_F(PlayListTest, NullShotsAndShotsWithoutRightEyeClipsContributeNothing) {
  SimShot withoutPair;
  // Only Add is used, so this shot has no pair and thus no right-eye clip.
  withoutPair.Add(m_slaveCard0.AddClip("OWN", 5));
  SimShot failingList;
  failingList.AddRight(m_slaveCard0.AddClip("HIDDEN", 7)).Pair().Fail(Op::kRightClipList);
  SimShot good;
  good.AddRight(m_slaveCard1.AddClip("A", 100));

  // Null entries, the pairless shot and the shot whose right clip list fails are skipped without
  // failing the call. The info line counts all five entries, nulls included.
  ASSERT_EQ(Publish({nullptr, &withoutPair, &failingList, &good, nullptr}), 0);
  EXPECT_EQ(PlayListFile(), "[CMD] Cmd_PL\n1 A 100\n2 TOTAL 100");
  EXPECT_EQ(LogCount(hostsim::kInfo, "SetMasterClipList", "SetMasterClipList(5)"), 1);
}

TEST_F(PlayListTest, ClipThatCannotBeReadIsPublishedAsALineTheSlaveRefuses) {
  SimShot shot;
  SimClip& clip = m_slaveCard0.AddClip("A", 100);
  shot.AddRight(clip);
  // With the slot query failing, the clip is still written, with 4294967295 in its slot field, and
  // its 100 still counts in the TOTAL.
  clip.Fail(Op::kSlotNumber);
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_EQ(PlayListFile(), "[CMD] Cmd_PL\n4294967295 A 100\n2 TOTAL 100");
}

TEST_F(PlayListTest, FailedWriteIsReportedAndTheStoredListStaysAsItWas) {
  SimShot stored;
  stored.AddRight(m_slaveCard0.AddClip("STORED", 100));
  SimShot next;
  next.AddRight(m_slaveCard0.AddClip("NEXT_CLIP_WITH_A_LONG_NAME", 200));
  ASSERT_EQ(Publish({&stored}), 0);
  {
    // FullDisk is scoped to this block, so writes fail only inside it and both publications log
    // "Write Err".
    FullDisk disk(20);
    EXPECT_EQ(Publish({&next}), -1);
    EXPECT_FALSE(m_same);
    EXPECT_EQ(Mgr().SetMasterClip(LK_CMD_CHKCLIP, &next), -1);
  }
  EXPECT_EQ(LogCount(hostsim::kError, "SetMasterClipList", "Write Err"), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetMasterClip", "Write Err"), 1);
  // A publication of STORED after the failed write reports same, which shows the stored list was
  // not replaced by NEXT's.
  ASSERT_EQ(Publish({&stored}), 0);
  EXPECT_TRUE(m_same);
}

// The stored play list is shared between the publishing thread and the
// threads that empty it (ClearPlayList here, card events elsewhere).
class PlayListThreads : public PlayListTest {};

TEST_F(PlayListThreads, PublicationAndClearingFromTwoThreads) {
  SimShot shot;
  shot.AddRight(m_slaveCard0.AddClip("A", 100)).AddRight(m_slaveCard1.AddClip("B", 200));
  const int kRounds = 200;
  int failures = 0;
  // Only the publisher thread writes failures, and the main thread reads it only after the join.
  std::thread publisher([&] {
    for (int i = 0; i < kRounds; ++i) failures += Publish({&shot}) != 0;
  });
  // Clearing races the publications, and none of them may fail.
  for (int i = 0; i < kRounds; ++i) Mgr().ClearPlayList();
  publisher.join();
  EXPECT_EQ(failures, 0);
  // After the race, whether a list is stored is unknown. One publication settles it, and the
  // second must report same.
  ASSERT_EQ(Publish({&shot}), 0);
  ASSERT_EQ(Publish({&shot}), 0);
  EXPECT_TRUE(m_same);
}

// A publication empties the file only once it holds both the file's lock and
// the queue mutex, under which it compares with the stored play list: while
// the mutex is held elsewhere the file keeps its whole earlier list. (Two
// publications at once take turns on the file's lock; the kernel-object tests
// of the writers show that wait.)
TEST_F(PlayListThreads, TheFileIsEmptiedOnlyUnderTheQueueMutex) {
  const std::string earlier = "[CMD] Cmd_PL\n0 EARLIER_LONGER_LIST 5\n2 TOTAL 5";
  WriteFile(Path("Cmd_PL"), earlier);
  SimShot shot;
  shot.AddRight(m_slaveCard0.AddClip("A", 100));
  // Holding the queue mutex in the test thread stops the publisher where it compares with the
  // stored play list.
  pthread_mutex_t* queueMutex = LinkMgrAccess::QueueMutex(Mgr());
  pthread_mutex_lock(queueMutex);
  int result = 1;  // read after the join
  std::thread publisher([&] { result = Publish({&shot}); });
  // The publisher has long reached the mutex when these polls end.
  bool touched = false;
  // Polls every millisecond for up to 300 ms; any change to the file ends the loop early.
  for (int poll = 0; poll < 300 && !touched; ++poll) {
    struct timespec ms = {0, 1000000L};
    nanosleep(&ms, nullptr);
    touched = PlayListFile() != earlier;
  }
  EXPECT_FALSE(touched);
  // Once the mutex is released, the publication completes and replaces the earlier list whole.
  pthread_mutex_unlock(queueMutex);
  publisher.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PlayListFile(), "[CMD] Cmd_PL\n0 A 100\n2 TOTAL 100");
}

}  // namespace
}  // namespace camlink_test
