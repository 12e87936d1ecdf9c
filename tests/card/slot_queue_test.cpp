// Card load and eject events: their order, the identifiers handed out with
// loads, the eject mask, and the node list.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "camlink/link_if.h"
#include "link/link_mgr_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// Event kinds passed to SetSlotQueue and read back from SlotLoadOrEject::kind. The tests also pass
// other values (2, 7) to see how a kind that is neither is handled.
const unsigned short kEject = 0;
const unsigned short kLoad = 1;

class SlotQueueTest : public LinkTest {
 protected:
  void Load(unsigned char slot, const char* id = nullptr) {
    // A null id is forwarded as nullptr, not as an empty string. This lets the tests tell "no
    // identifier" apart from an empty one. The local copy supplies a char buffer that lives until
    // the call returns.
    std::string copy = id != nullptr ? id : "";
    EXPECT_EQ(Mgr().SetSlotQueue(slot, kLoad, id != nullptr ? &copy[0] : nullptr), 0);
  }
  void Eject(unsigned char slot) { EXPECT_EQ(Mgr().SetSlotQueue(slot, kEject, nullptr), 0); }

  // Every pending event as "E<slot>" or "L<slot>:<id>", in the order
  // GetSlotQueue hands them out.
  std::vector<std::string> Drain() {
    std::vector<std::string> events;
    SlotLoadOrEject event;
    // Zeroed before the first call and again after each event. Any field the manager does not fill
    // then reads as zero, not as the previous event's value.
    memset(&event, 0, sizeof event);
    // GetSlotQueue returns 0 while an event is handed out. Any other value ends the loop, so the
    // queue is empty when Drain returns.
    while (Mgr().GetSlotQueue(event) == 0) {
      // Any kind other than kEject is printed as a load. Only loads get the ":<id>" suffix, so an
      // eject never shows an identifier.
      std::string e = (event.kind == kEject ? "E" : "L") + std::to_string(event.slotNo);
      if (event.kind == kLoad) e += ":" + std::string(event.cardId);
      events.push_back(e);
      memset(&event, 0, sizeof event);
    }
    return events;
  }
};

using Events = std::vector<std::string>;

TEST_F(SlotQueueTest, EjectsComeBeforeLoadsAndEachSlotWaitsOnce) {
  struct Case {
    const char* name;
    // Stored as (kind, slot), the reverse of SetSlotQueue's (slot, kind) argument order. The loop
    // below swaps them back.
    std::vector<std::pair<unsigned short, unsigned char>> recorded;  // kind, slot
    Events handedOut;
  };
  // Rules the cases pin down. Every eject is handed out before any load, and ejects keep the order
  // they were recorded in. A repeated load moves to the end and a repeated eject adds nothing. An
  // eject drops its slot's waiting load. A kind that is neither drops the waiting load and queues
  // nothing. Worked example: L3, E2, L0, E1 comes out as E2, E1, L3, L0.
  const Case cases[] = {
      {"eject then load of one slot", {{kEject, 0}, {kLoad, 0}}, {"E0", "L0:"}},
      {"load then eject leaves the eject", {{kLoad, 0}, {kEject, 0}}, {"E0"}},
      {"a second load moves to the end", {{kLoad, 1}, {kLoad, 0}, {kLoad, 1}}, {"L0:", "L1:"}},
      {"a second eject adds nothing", {{kEject, 0}, {kEject, 1}, {kEject, 0}}, {"E0", "E1"}},
      {"ejects in order ahead of earlier loads",
       {{kLoad, 3}, {kEject, 2}, {kLoad, 0}, {kEject, 1}},
       {"E2", "E1", "L3:", "L0:"}},
      {"another kind only drops the pending load", {{kLoad, 1}, {kLoad, 0}, {7, 1}}, {"L0:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& event : c.recorded) {
      // No identifier is passed, so every load prints as "L<slot>:".
      EXPECT_EQ(Mgr().SetSlotQueue(event.second, event.first, nullptr), 0);
    }
    EXPECT_EQ(Drain(), c.handedOut);
    // Draining also resets the queue, so each case starts from an empty one.
    EXPECT_FALSE(Mgr().IsSlotQueue(true));
  }
}

TEST_F(SlotQueueTest, LoadsCarryTheLastIdentifierOfTheirSlot) {
  Eject(0);
  Load(0, "A");
  EXPECT_EQ(Drain(), (Events{"E0", "L0:A"}));

  Load(1, "first");
  Load(1);      // no identifier: the earlier one stays
  Load(0, "");  // an empty one as well
  // The second Load(1) moves slot 1's load after nothing else, so the order is L1 then L0. Slot 0
  // still carries "A" from before the previous drain, so identifiers outlive the events that
  // brought them.
  EXPECT_EQ(Drain(), (Events{"L1:first", "L0:A"}));

  Load(1, "0123456789abcdefOVERFLOW");  // cut to 16 characters
  Load(5, "other");                    // no identifier is kept for other slots
  EXPECT_EQ(Drain(), (Events{"L1:0123456789abcdef", "L5:"}));

  // ClearQueue also forgets the stored identifiers: slot 0 prints no "A" afterwards.
  Mgr().ClearQueue();
  Load(0);
  EXPECT_EQ(Drain(), (Events{"L0:"}));
}

// The identifier field is handed out whole: nothing of an earlier, longer
// card's identifier survives behind the terminator.
TEST_F(SlotQueueTest, AnIdentifierCarriesNoBytesOfAnEarlierOne) {
  // 17 bytes: 16 identifier characters plus the terminator, the width compared below.
  const char kZeros[17] = {};
  SlotLoadOrEject event;

  Load(0, "0123456789abcdef");
  Load(0, "XY");
  ASSERT_EQ(Mgr().GetSlotLoadQueue(event), 0);
  // The rest of the array is zero-filled, so the memcmp requires the bytes after "XY" to be zero,
  // not leftovers of "0123456789abcdef".
  char expected[17] = "XY";
  EXPECT_EQ(memcmp(event.cardId, expected, sizeof expected), 0);

  Load(1, "0123456789abcdef");
  // After ClearQueue, a load without an identifier must hand out 17 zero bytes, with nothing left
  // of the 16-character identifier.
  Mgr().ClearQueue();
  Load(1);
  ASSERT_EQ(Mgr().GetSlotLoadQueue(event), 0);
  EXPECT_EQ(memcmp(event.cardId, kZeros, sizeof kZeros), 0);
}

TEST_F(SlotQueueTest, LoadQueueGetterLeavesTheEjects) {
  SlotLoadOrEject event;
  // Filled with 0x5A so the test can see that a failed GetSlotLoadQueue leaves the event
  // untouched.
  memset(&event, 0x5A, sizeof event);
  Eject(1);
  EXPECT_EQ(Mgr().GetSlotLoadQueue(event), -1);
  EXPECT_EQ(event.slotNo, 0x5A);
  Load(0, "ID");
  ASSERT_EQ(Mgr().GetSlotLoadQueue(event), 0);
  EXPECT_EQ(event.slotNo, 0);
  EXPECT_EQ(event.kind, kLoad);
  EXPECT_STREQ(event.cardId, "ID");
  // The load was taken and the eject was not, so only E1 remains for Drain.
  EXPECT_FALSE(Mgr().IsLoadQueue(true));
  EXPECT_EQ(Drain(), (Events{"E1"}));
}

// On the 3D slave no eject reaches the eject mask; the ejects stay in the slot queue instead. On
// the master the mask has one bit per slot: slots 0 and 1 give 1 | 2 = 3. Reading the mask takes
// those ejects, so a second read gives 0 and Drain sees only the load.
TEST_F(SlotQueueTest, EjectMaskTakesAllEjectsExceptOnThe3DSlave) {
  BecomeSlave3D();
  Eject(0);
  Eject(1);
  Load(2);
  EXPECT_FALSE(Mgr().IsEjectQueue(true));
  EXPECT_TRUE(Mgr().IsSlotQueue(true));
  EXPECT_EQ(Mgr().GetSlotBitsEjectQueue(), 0);
  EXPECT_EQ(Drain(), (Events{"E0", "E1", "L2:"}));

  BecomeMaster3D();
  Eject(0);
  Eject(1);
  Eject(9);  // past the mask's 8 bits: taken, adds nothing
  Load(2);
  EXPECT_TRUE(Mgr().IsEjectQueue(true));
  EXPECT_EQ(Mgr().GetSlotBitsEjectQueue(), 3);
  EXPECT_FALSE(Mgr().IsEjectQueue(true));
  EXPECT_EQ(Mgr().GetSlotBitsEjectQueue(), 0);
  EXPECT_TRUE(Mgr().IsLoadQueue(true));
  EXPECT_EQ(Drain(), (Events{"L2:"}));
}

TEST_F(SlotQueueTest, EveryEventEmptiesThePlayList) {
  // Kind 2 is included to show that even a kind that is neither a load nor an eject empties the
  // play list, and still returns 0.
  for (unsigned short kind : {kEject, kLoad, static_cast<unsigned short>(2)}) {
    SCOPED_TRACE(kind);
    LinkMgrAccess::AddToPlayList(Mgr(), PlayClipInfo{0, "clip", 10});
    ASSERT_EQ(LinkMgrAccess::PlayListSize(Mgr()), 1u);
    EXPECT_EQ(Mgr().SetSlotQueue(0, kind, nullptr), 0);
    EXPECT_EQ(LinkMgrAccess::PlayListSize(Mgr()), 0u);
  }
}

// The second eject adds no queue entry, yet it still clears the card's presence. Only the first
// eject survives the drain, because the load was dropped.
TEST_F(SlotQueueTest, EjectAfterALoadClearsPresenceEvenWhenAnEjectWaits) {
  Eject(0);
  Load(0);
  EXPECT_TRUE(Mgr().IsExistCard(0));
  Eject(0);  // the first eject still waits
  EXPECT_FALSE(Mgr().IsExistCard(0));
  EXPECT_EQ(Drain(), (Events{"E0"}));
}

TEST_F(SlotQueueTest, NodesAreReadBackByPosition) {
  CLinkIF link;
  // The facade, made before any node is added, reads the manager's node list by position. Any
  // index without a node, including -1, gives -1.
  EXPECT_EQ(link.GetNode(0), -1);
  Mgr().AddNode(42);
  Mgr().AddNode(-7);
  EXPECT_EQ(LogCount(hostsim::kInfo, "AddNode", "AddNode(42)"), 1);
  EXPECT_EQ(link.GetNode(0), 42);
  EXPECT_EQ(link.GetNode(1), -7);
  EXPECT_EQ(link.GetNode(2), -1);
  EXPECT_EQ(link.GetNode(-1), -1);
}

TEST_F(SlotQueueTest, FacadeForwardsTheQueries) {
  CLinkIF link;
  EXPECT_FALSE(link.IsSlotQueue(true));
  EXPECT_FALSE(link.IsEjectQueue(true));
  Eject(1);
  EXPECT_TRUE(link.IsSlotQueue(true));
  EXPECT_TRUE(link.IsEjectQueue(true));
  BecomeSlave3D();
  // Once in the slave role the eject no longer counts as an eject-queue entry, but it still shows
  // in the slot queue.
  EXPECT_FALSE(link.IsEjectQueue(true));
  EXPECT_TRUE(link.IsSlotQueue(false));
}

// A facade whose manager could not be created: its only field is null.
TEST_F(SlotQueueTest, FacadeWithoutAManagerAnswersNeutrally) {
  static_assert(sizeof(CLinkIF) == sizeof(CLinkMgr*), "the facade holds the manager pointer");
  // A node and an eject exist, so the neutral answers below come from the null pointer, not from
  // an empty manager.
  Mgr().AddNode(1);
  Eject(0);
  CLinkIF link;
  CLinkMgr* none = nullptr;
  memcpy(static_cast<void*>(&link), &none, sizeof none);
  EXPECT_EQ(link.GetNode(0), -1);
  EXPECT_FALSE(link.IsEjectQueue(true));
  EXPECT_FALSE(link.IsSlotQueue(true));
}

}  // namespace
}  // namespace camlink_test
