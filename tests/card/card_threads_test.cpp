// Card changes on two threads while card events are recorded and taken and
// completion files are written: the tables, the files and the slot queue
// stay consistent, and the lock order card mutex, then queue mutex, holds.

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "camlink/link_if.h"
#include "card/card_test_support.h"
#include "link/link_mgr_access.h"

namespace camlink_test {
namespace {

const int kRounds = 150;

class CardThreads : public CardTest {};

TEST_F(CardThreads, ChangesEventsAndAnswersInterleaveSafely) {
  BecomeSlave3D();
  _CARD_INFO info[2] = {MakeInfo(10), MakeInfo(11)};
  _CARD_STATUS stat[2] = {MakeStatus(20), MakeStatus(21)};
  _CARD_INFO slot1 = MakeInfo(30);
  _CARD_STATUS slot1Status = MakeStatus(30);
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(1, slot1, slot1Status), 0);
  // Both slots hold a card before the threads start, so every status file
  // lists both, whichever thread runs first; slot 0's first report in the
  // threads, info[0], is still a change.
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(0, info[1], stat[1]), 0);

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Slot 0's information alternates between two records: every report is a change.
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (Mgr().ChangeSlaveCardInfo(0, info[i % 2], stat[i % 2]) != 0) ++failures;
    }
  });
  // Slot 1's status is forced out again and again.
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      if (Mgr().ChangeSlaveCardStat(1, stat[i % 2], true) != 0) ++failures;
    }
  });
  // Card events recorded, and the play list filled meanwhile.
  threads.emplace_back([&] {
    char ids[2][8] = {"ID-even", "ID-odd"};
    for (int i = 0; i < kRounds; ++i) {
      Mgr().SetSlotQueue(static_cast<unsigned char>(i % 2), (i % 3 == 0) ? 0 : 1, ids[i % 2]);
      LinkMgrAccess::AddToPlayList(Mgr(), PlayClipInfo{0, "clip", 1});
    }
  });
  // Card events taken; an identifier is whole or empty, never torn.
  std::atomic<bool> recording{true};
  std::vector<std::string> handedOut;
  threads.emplace_back([&] {
    SlotLoadOrEject event;
    memset(&event, 0, sizeof event);
    while (recording.load() || Mgr().IsSlotQueue(true)) {
      if (Mgr().GetSlotQueue(event) == 0 && event.kind == 1) handedOut.push_back(event.cardId);
      Mgr().IsExistCard(event.slotNo);
      Mgr().GetSlotBitsEjectQueue();
    }
  });
  // Completion files of another command, and the texts read meanwhile.
  threads.emplace_back([&] {
    CLinkIF link;
    for (int i = 0; i < kRounds; ++i) {
      if (link.SetResp(LK_CMD_FMT, i, LK_NO_RESPSUB) != 0) ++failures;
      Mgr().GetCardInfoStr();
      Mgr().GetCardStatStr();
    }
  });
  for (size_t t = 0; t < threads.size(); ++t) {
    if (t == 3) continue;
    threads[t].join();
  }
  recording.store(false);
  threads[3].join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_FALSE(Mgr().IsSlotQueue(true));
  for (const std::string& id : handedOut) {
    EXPECT_TRUE(id == "ID-even" || id == "ID-odd") << id;
  }
  EXPECT_EQ(ReadFile(Path("Cmd_Fmt.cmp")),
            "[CMD] Cmd_Fmt\n[RESP] " + std::to_string(kRounds - 1) + "\n");

  // Each card file is the text of the tables at the moment it was written:
  // its own slot carries the last report of its writer.
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
  ASSERT_EQ(ReadInfo("Cmd_Q7Inf.cmp", readInfo, readStatus), 3);
  ExpectSameInfo(info[(kRounds - 1) % 2], readInfo[0]);
  ExpectSameStatus(stat[(kRounds - 1) % 2], readStatus[0]);
  ExpectSameInfo(slot1, readInfo[1]);
  ASSERT_EQ(ReadStat("Cmd_Q7Stat.cmp", readStatus), 3);
  ExpectSameStatus(stat[(kRounds - 1) % 2], readStatus[1]);
  EXPECT_TRUE(readStatus[0].pw == stat[0].pw || readStatus[0].pw == stat[1].pw);
}

}  // namespace
}  // namespace camlink_test
