// Play list publications take turns without the file's bounded lock, and a
// card event recorded while one walks a slow clip library is never lost:
// another thread publishes, or records the event, while the walk stands
// still in the in-memory clip library.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "clip/publication_turn.h"
#include "hostsim/clip_library.h"
#include "link/link_mgr_access.h"
#include "support/file_locks.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::SimCard;
using hostsim::SimShot;

class PublicationThreads : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    BecomeMaster3D();
    slow.AddRight(card.AddClip("R001", 1500));
    other.AddRight(card.AddClip("R002", 300));
  }

  int Publish(SimShot* shot, bool& same) {
    std::vector<CShot*> shots = {shot};
    return Mgr().SetMasterClipList(&shots, same);
  }

  // From now on the slow shot's clip list stands still until LetGo().
  void HoldTheWalk() {
    slow.Pair().OnRightClipList([this] {
      inWalk = true;
      while (!letGo) std::this_thread::yield();
    });
  }
  void WaitUntilInWalk() {
    while (!inWalk) std::this_thread::yield();
  }
  void LetGo() { letGo = true; }

  SimCard card{2};
  SimShot slow;
  SimShot other;
  std::atomic<bool> inWalk{false};
  std::atomic<bool> letGo{false};
};

// The second publication waits for its turn however long the first one's
// walk takes, then writes its own list: neither fails, and the file and the
// stored play list hold the second list. The lock's pauses are counted
// without real time, so a publication that waited for the file's bounded
// lock instead would run through its bound at once and fail.
TEST_F(PublicationThreads, ASecondPublicationWaitsForTheFirstsSlowWalkAndSucceeds) {
  LockPauses pauses;
  HoldTheWalk();
  int firstResult = 1;
  bool firstSame = true;
  std::thread first([&] { firstResult = Publish(&slow, firstSame); });
  WaitUntilInWalk();
  std::atomic<bool> secondDone{false};
  int secondResult = 1;
  bool secondSame = true;
  std::thread second([&] {
    secondResult = Publish(&other, secondSame);
    secondDone = true;
  });
  while (camlink::PublicationsWaiting() == 0 && !secondDone) std::this_thread::yield();
  EXPECT_FALSE(secondDone) << "the second publication did not wait for the first";
  LetGo();
  first.join();
  second.join();
  EXPECT_EQ(firstResult, 0);
  EXPECT_EQ(secondResult, 0);
  EXPECT_FALSE(firstSame);
  EXPECT_FALSE(secondSame);
  EXPECT_EQ(ReadFile(Path("Cmd_PL")), "[CMD] Cmd_PL\n0 R002 300\n2 TOTAL 300");
  EXPECT_EQ(hostsim::SimLog::CountContaining("Write Err"), 0);
  bool same = false;
  ASSERT_EQ(Publish(&other, same), 0);
  EXPECT_TRUE(same);
}

// A card load recorded while a publication walks (the queue mutex is free
// meanwhile) makes the next publication of the same shots report a change,
// so that a host that sends the list only on a change sends it.
TEST_F(PublicationThreads, ACardEventDuringAWalkMakesTheNextPublicationAChange) {
  bool same = true;
  ASSERT_EQ(Publish(&slow, same), 0);
  ASSERT_EQ(Publish(&slow, same), 0);
  ASSERT_TRUE(same);

  HoldTheWalk();
  int result = 1;
  bool walkedSame = true;
  std::thread walking([&] { result = Publish(&slow, walkedSame); });
  WaitUntilInWalk();
  EXPECT_TRUE(AnotherThreadGets({LinkMgrAccess::QueueMutex(Mgr())}, [&] {
    char id[] = "NEWCARD";
    EXPECT_EQ(Mgr().SetSlotQueue(2, 1, id), 0);
  })) << "the queue mutex is held over the walk";
  LetGo();
  walking.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(walkedSame);

  slow.Pair().OnRightClipList(nullptr);
  ASSERT_EQ(Publish(&slow, same), 0);
  EXPECT_FALSE(same) << "the card event was lost";
  ASSERT_EQ(Publish(&slow, same), 0);
  EXPECT_TRUE(same);
}

}  // namespace
}  // namespace camlink_test
