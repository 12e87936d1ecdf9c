// Card information travelling between a master and a slave in one process,
// switching roles between the two sides' steps.

#include <gtest/gtest.h>
#include <string.h>

#include "card/card_test_support.h"

namespace camlink_test {
namespace {

// Two slots get distinct records, seeds 1 and 2, so a value read into the wrong slot shows up; the
// read buffers start as 0x5A bytes.
class CardRoundTripTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    for (int slot = 0; slot < 2; ++slot) {
      info[slot] = MakeInfo(slot + 1);
      status[slot] = MakeStatus(slot + 1);
    }
    memset(readInfo, 0x5A, sizeof readInfo);  // the reader must overwrite all of it
    memset(readStatus, 0x5A, sizeof readStatus);
  }

  _CARD_INFO info[2];
  _CARD_STATUS status[2];
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
};

// Both slot changes go out as N_Q7Inf notifications; after the second, the file holds the header,
// the info text of both slots and a closing blank line.
TEST_F(CardRoundTripTest, MasterNotificationCarriesBothSlotsToTheSlave) {
  BecomeMaster3D();
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(0, info[0], status[0]), 0);
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(1, info[1], status[1]), 0);
  std::string file = ReadFile(Path("N_Q7Inf"));
  EXPECT_EQ(file, "[CMD] N_Q7Inf\n" + Mgr().GetCardInfoStr() + "\n");

  BecomeSlave3D();
  // ReadInfo answers 3 when both slots were read; the status-answer test below gets 1 when only
  // slot 0 was.
  ASSERT_EQ(ReadInfo("N_Q7Inf", readInfo, readStatus), 3);
  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    ExpectSameInfo(info[slot], readInfo[slot]);
    ExpectSameStatus(status[slot], readStatus[slot]);
  }
  // The log ties each slot to its record: seed n gives card id CARD-n and brand Brandn, each
  // logged once.
  EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]GetExtCardInfo Slot:0 ID:CARD-1 BR:Brand1"), 1);
  EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]GetExtCardInfo Slot:1 ID:CARD-2 BR:Brand2"), 1);

  // A status change travels as its own notification.
  _CARD_STATUS changed = MakeStatus(7);
  BecomeMaster3D();
  // Only slot 1's status changes, yet the notification carries both slots, slot 0 with its stored
  // status.
  ASSERT_EQ(Mgr().ChangeMasterCardStat(1, changed, false), 0);
  BecomeSlave3D();
  ASSERT_EQ(ReadStat("N_Q7Stat", readStatus), 3);
  ExpectSameStatus(status[0], readStatus[0]);
  ExpectSameStatus(changed, readStatus[1]);
}

// One process holds one command queue: the master's "Cmd_Q7Inf" entry is the
// one the slave's answer marks.
TEST_F(CardRoundTripTest, SlaveAnswerIsTakenInByTheMasterAndReadBack) {
  BecomeMaster3D();
  LinkQueue request = Queue(LK_CMD_Q7INF);
  ASSERT_EQ(Mgr().SetCmdQueue(request, ""), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Q7Inf")), "[CMD] Cmd_Q7Inf\n");

  BecomeSlave3D();
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(0, info[0], status[0]), 0);
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(1, info[1], status[1]), 0);
  // The slave's answer lands in Cmd_Q7Inf.cmp: the command header and the info text, without the
  // closing blank line the notification has.
  EXPECT_EQ(ReadFile(Path("Cmd_Q7Inf.cmp")), "[CMD] Cmd_Q7Inf\n" + Mgr().GetCardInfoStr());

  BecomeMaster3D();
  LinkQueue answer = Queue(LK_CMD_NONE);
  std::string cmp = Path("Cmd_Q7Inf.cmp");
  // RespCmd takes a writable path, hence &cmp[0]; it reports the answer's type and marks the
  // queued request, which WaitCmdQueue then returns with resp 0 and no sub-response.
  ASSERT_EQ(Mgr().RespCmd(&cmp[0], answer, 0), 0);
  EXPECT_EQ(answer.type, LK_CMD_Q7INF);
  ASSERT_EQ(Mgr().WaitCmdQueue(request), 0);
  EXPECT_EQ(request.resp, 0);
  EXPECT_EQ(request.respSub, LK_NO_RESPSUB);

  ASSERT_EQ(ReadInfo("Cmd_Q7Inf.cmp", readInfo, readStatus), 3);
  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    ExpectSameInfo(info[slot], readInfo[slot]);
    ExpectSameStatus(status[slot], readStatus[slot]);
  }
  _CARD_STATUS statusOnly[2];
  memset(statusOnly, 0x5A, sizeof statusOnly);
  // The same answer file also reads as status alone, again for both slots.
  ASSERT_EQ(ReadStat("Cmd_Q7Inf.cmp", statusOnly), 3);
  ExpectSameStatus(status[0], statusOnly[0]);
  ExpectSameStatus(status[1], statusOnly[1]);
}

TEST_F(CardRoundTripTest, SlaveStatusAnswerIsReadByTheMaster) {
  BecomeSlave3D();
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(0, info[0], status[0]), 0);
  _CARD_STATUS changed = MakeStatus(9);
  ASSERT_EQ(Mgr().ChangeSlaveCardStat(0, changed, false), 0);
  // Status fields go out in decimal with their sign: seed 9 gives 10 and -11 up front, 2147483009
  // and -2147483009 near the end, and a search flag of 1.
  EXPECT_EQ(ReadFile(Path("Cmd_Q7Stat.cmp")),
            "[CMD] Cmd_Q7Stat\n[PARAM] 0\n[CARDSTAT] 10 -11 0 1 1 2147483009 -2147483009 1\n");

  BecomeMaster3D();
  ASSERT_EQ(ReadStat("Cmd_Q7Stat.cmp", readStatus), 1);
  ExpectSameStatus(changed, readStatus[0]);
  EXPECT_EQ(LogCount(hostsim::kTrace, "GetExtCardStat",
                     "PW:10 OP:-11 FMT:0 WP:1 RT:1 Total:2147483009 RTFree:-2147483009 Search:1"),
            1);
}

}  // namespace
}  // namespace camlink_test
