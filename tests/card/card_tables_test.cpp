// The card tables: what counts as a change, what is stored and what is sent.

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include "card/card_test_support.h"
#include "support/full_disk.h"

namespace camlink_test {
namespace {

// Each test starts from the seed-1 info and status.
class CardTablesTest : public CardTest {
 protected:
  _CARD_INFO info = MakeInfo(1);
  _CARD_STATUS status = MakeStatus(1);
};

// A status notification with no slot in it: the header and an empty body line.
const char kEmptyStatFile[] = "[CMD] N_Q7Stat\n\n";

TEST_F(CardTablesTest, UnchangedInfoSendsNothingAndKeepsTheStoredStatus) {
  BecomeMaster3D();
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), 0);
  std::string sent = ReadFile(Path("N_Q7Inf"));
  _CARD_STATUS other = MakeStatus(2);
  remove(Path("N_Q7Inf").c_str());

  // Same info with a new status counts as unchanged: it returns -1 and writes nothing, and the new
  // status is dropped, so a later full send still matches the first one.
  EXPECT_EQ(Mgr().ChangeMasterCardInfo(0, info, other), -1);
  EXPECT_FALSE(FileExists(Path("N_Q7Inf")));
  EXPECT_EQ(LogCount(hostsim::kInfo, "ChangeMasterCardInfo", "NOT Changed(0)"), 1);
  // The slot is logged on both calls, the refused one included.
  EXPECT_EQ(LogCount(hostsim::kInfo, "ChangeMasterCardInfo", "iSlot = 0"), 2);
  // The status of the ignored report was not stored.
  EXPECT_EQ(Mgr().CreateMasterCardInfo(), 0);
  EXPECT_EQ(ReadFile(Path("N_Q7Inf")), sent);
  EXPECT_EQ(LogCount(hostsim::kInfo, "CreateMasterCardInfo", "Create Info File"), 1);
}

// The whole record is compared, so flipping one bit in a field that never reaches the file still
// counts as a change and returns 0.
TEST_F(CardTablesTest, AnyByteOfTheRecordCountsAsAChange) {
  BecomeMaster3D();
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(1, info, status), 0);
  info.hostTail[79] ^= 1;  // never sent, yet compared
  EXPECT_EQ(Mgr().ChangeMasterCardInfo(1, info, status), 0);
}

TEST_F(CardTablesTest, StatusIsSentOnlyWhenChangedOrForced) {
  BecomeMaster3D();
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), 0);
  // The expected line for seed 1: 2 and -3, then 0 1 1, then 2147483001, -2147483001 and a search
  // flag of 0.
  const std::string expected = "[CMD] N_Q7Stat\n[PARAM] 0\n" + std::string("[CARDSTAT] ") +
                               "2 -3 0 1 1 2147483001 -2147483001 0\n\n";

  // An unchanged status is refused unless forced; forcing writes it again with the same text.
  EXPECT_EQ(Mgr().ChangeMasterCardStat(0, status, false), -1);
  EXPECT_FALSE(FileExists(Path("N_Q7Stat")));
  EXPECT_EQ(Mgr().ChangeMasterCardStat(0, status, true), 0);
  EXPECT_EQ(ReadFile(Path("N_Q7Stat")), expected);

  _CARD_STATUS changed = status;
  changed.search = true;
  EXPECT_EQ(Mgr().ChangeMasterCardStat(0, changed, false), 0);
  EXPECT_EQ(ReadFile(Path("N_Q7Stat")),
            "[CMD] N_Q7Stat\n[PARAM] 0\n[CARDSTAT] 2 -3 0 1 1 2147483001 -2147483001 1\n\n");
}

// Slot 1 has no info yet: its status is stored and notified with an empty body, and the status
// text stays empty.
TEST_F(CardTablesTest, StatusOfASlotWithoutInfoIsStoredButNotSent) {
  BecomeMaster3D();
  EXPECT_EQ(Mgr().ChangeMasterCardStat(1, status, false), 0);
  EXPECT_EQ(ReadFile(Path("N_Q7Stat")), kEmptyStatFile);
  EXPECT_EQ(Mgr().ChangeMasterCardStat(1, status, false), -1);  // it was stored
  EXPECT_EQ(Mgr().GetCardStatStr(), "");
}

TEST_F(CardTablesTest, InvalidSlotsAreRejectedByEveryOperation) {
  BecomeSlave3D();
  // -1 and 2 lie outside slots 0 and 1; the log is cleared for each slot, so each warning must
  // appear exactly once for that slot.
  for (int slot : {-1, 2}) {
    SCOPED_TRACE(slot);
    hostsim::SimLog::Clear();
    EXPECT_EQ(Mgr().ChangeMasterCardInfo(slot, info, status), -1);
    EXPECT_EQ(Mgr().ChangeMasterCardStat(slot, status, true), -1);
    EXPECT_EQ(Mgr().ChangeSlaveCardInfo(slot, info, status), -1);
    EXPECT_EQ(Mgr().ChangeSlaveCardStat(slot, status, true), -1);
    EXPECT_EQ(Mgr().ClearCardInfo(slot), -1);
    EXPECT_EQ(Mgr().ResetCardStat(slot), -1);
    std::string message = "Invalid Slot(" + std::to_string(slot) + ")";
    for (const char* function : {"ChangeMasterCardInfo", "ChangeMasterCardStat",
                                 "ChangeSlaveCardInfo", "ChangeSlaveCardStat", "ClearCardInfo",
                                 "ResetCardStat"}) {
      EXPECT_EQ(LogCount(hostsim::kWarn, function, message), 1) << function;
    }
    // The info operations log their slot before they check it.
    EXPECT_EQ(LogCount(hostsim::kInfo, "ChangeSlaveCardInfo", "iSlot = " + std::to_string(slot)),
              1);
  }
  // Rejected calls leave no file and no stored text.
  EXPECT_FALSE(FileExists(Path("N_Q7Inf")));
  EXPECT_FALSE(FileExists(Path("Cmd_Q7Stat.cmp")));
  EXPECT_EQ(Mgr().GetCardInfoStr(), "");
}

TEST_F(CardTablesTest, ClearedSlotLeavesTheTextsAndAZeroRecordIsUnchanged) {
  BecomeMaster3D();
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), 0);
  _CARD_INFO second = MakeInfo(2);
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(1, second, status), 0);
  // Clearing slot 0 removes it from both texts; the status text now begins with slot 1.
  ASSERT_EQ(Mgr().ClearCardInfo(0), 0);
  EXPECT_EQ(Mgr().GetCardInfoStr().find("[PARAM] 0"), std::string::npos);
  EXPECT_EQ(Mgr().GetCardStatStr().substr(0, 10), "[PARAM] 1\n");

  _CARD_INFO zero;
  _CARD_STATUS zeroStatus;
  memset(&zero, 0, sizeof zero);
  memset(&zeroStatus, 0, sizeof zeroStatus);
  // After clearing, an all-zero record for slot 0 is refused as unchanged, and the slot stays out
  // of the text.
  EXPECT_EQ(Mgr().ChangeMasterCardInfo(0, zero, zeroStatus), -1);
  EXPECT_EQ(Mgr().GetCardInfoStr().find("[PARAM] 0"), std::string::npos);
}

TEST_F(CardTablesTest, ResetStatusKeepsTheInfo) {
  BecomeMaster3D();
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), 0);
  // Resetting the status zeroes it in place; the info stays, and a later all-zero status is
  // unchanged.
  ASSERT_EQ(Mgr().ResetCardStat(0), 0);
  std::string text = Mgr().GetCardInfoStr();
  EXPECT_NE(text.find("[CARDID] CARD-1\n"), std::string::npos);
  EXPECT_NE(text.find("[CARDSTAT] 0 0 0 0 0 0 0 0\n"), std::string::npos);
  _CARD_STATUS zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(Mgr().ChangeMasterCardStat(0, zero, false), -1);
}

TEST_F(CardTablesTest, CreateMasterCardInfoWritesTheTablesAsTheyStand) {
  BecomeMaster3D();
  // With empty tables the file is just the header and a blank line; later it is the current info
  // text.
  EXPECT_EQ(Mgr().CreateMasterCardInfo(), 0);
  EXPECT_EQ(ReadFile(Path("N_Q7Inf")), "[CMD] N_Q7Inf\n\n");
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(1, info, status), 0);
  remove(Path("N_Q7Inf").c_str());
  EXPECT_EQ(Mgr().CreateMasterCardInfo(), 0);
  EXPECT_EQ(ReadFile(Path("N_Q7Inf")), "[CMD] N_Q7Inf\n" + Mgr().GetCardInfoStr() + "\n");
}

TEST_F(CardTablesTest, SlaveOperationsStoreOnTheMasterButSendNothing) {
  BecomeMaster3D();
  // On the master a slave change is stored but sent nowhere and still returns -1; the repeat is
  // unchanged yet logs no NOT Changed line.
  EXPECT_EQ(Mgr().ChangeSlaveCardInfo(0, info, status), -1);
  EXPECT_FALSE(FileExists(Path("Cmd_Q7Inf.cmp")));
  EXPECT_NE(Mgr().GetCardInfoStr().find("[PARAM] 0\n[CARDID] CARD-1\n"), std::string::npos);
  EXPECT_EQ(Mgr().ChangeSlaveCardInfo(0, info, status), -1);  // now unchanged
  EXPECT_EQ(LogCount(hostsim::kInfo, "ChangeSlaveCardInfo", "NOT Changed(0)"), 0);
}

TEST_F(CardTablesTest, SlaveAnswersEveryChangeAndUnchangedSendsNothing) {
  BecomeSlave3D();
  // The slave answers each change in the .cmp file; an unchanged report, even with a new status,
  // writes nothing.
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(0, info, status), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Q7Inf.cmp")), "[CMD] Cmd_Q7Inf\n" + Mgr().GetCardInfoStr());
  EXPECT_EQ(LogCount(hostsim::kInfo, "CreateRespFile", "CreateRespFile(Cmd:Cmd_Q7Inf)"), 1);
  remove(Path("Cmd_Q7Inf.cmp").c_str());
  _CARD_STATUS other = MakeStatus(5);
  EXPECT_EQ(Mgr().ChangeSlaveCardInfo(0, info, other), -1);
  EXPECT_FALSE(FileExists(Path("Cmd_Q7Inf.cmp")));

  EXPECT_EQ(Mgr().ChangeSlaveCardStat(0, status, false), -1);
  EXPECT_EQ(Mgr().ChangeSlaveCardStat(0, status, true), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Q7Stat.cmp")), "[CMD] Cmd_Q7Stat\n" + Mgr().GetCardStatStr());
  // The status answer is logged at trace level, the info answer at info level.
  EXPECT_EQ(LogCount(hostsim::kTrace, "CreateRespFile", "CreateRespFile(Cmd:Cmd_Q7Stat)"), 1);
}

TEST_F(CardTablesTest, UnopenableFileFailsButKeepsTheNewRecord) {
  BecomeMaster3D();
  // Directories at the file paths make every open fail; the record is still stored, so the repeat
  // is unchanged, and no write error is logged.
  ASSERT_EQ(mkdir(Path("N_Q7Inf").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("N_Q7Stat").c_str(), 0755), 0);
  EXPECT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "ChangeMasterCardInfo", Path("N_Q7Inf") + " open err"), 1);
  EXPECT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), -1);  // stored, so unchanged now
  EXPECT_EQ(LogCount(hostsim::kInfo, "ChangeMasterCardInfo", "NOT Changed(0)"), 1);
  EXPECT_EQ(Mgr().ChangeMasterCardStat(0, status, true), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "ChangeMasterCardStat", Path("N_Q7Stat") + " open err"), 1);
  EXPECT_EQ(Mgr().CreateMasterCardInfo(), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "CreateMasterCardInfo", Path("N_Q7Inf") + " open err"), 1);
  EXPECT_EQ(hostsim::SimLog::CountContaining("Write Err"), 0);
}

TEST_F(CardTablesTest, WriteThatDoesNotFitIsAFailure) {
  BecomeMaster3D();
  {
    // While FullDisk is in scope the writes don't fit; each operation fails and logs Write Err
    // once.
    FullDisk full(8);
    EXPECT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), -1);
    EXPECT_EQ(Mgr().ChangeMasterCardStat(0, status, true), -1);
    EXPECT_EQ(Mgr().CreateMasterCardInfo(), -1);
  }
  EXPECT_EQ(LogCount(hostsim::kError, "ChangeMasterCardInfo", "Write Err"), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "ChangeMasterCardStat", "Write Err"), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "CreateMasterCardInfo", "Write Err"), 1);
  // Sending again once there is room is what CreateMasterCardInfo is for.
  EXPECT_EQ(Mgr().CreateMasterCardInfo(), 0);
  EXPECT_EQ(ReadFile(Path("N_Q7Inf")), "[CMD] N_Q7Inf\n" + Mgr().GetCardInfoStr() + "\n");

  BecomeSlave3D();
  {
    FullDisk full(8);
    EXPECT_EQ(Mgr().ChangeSlaveCardStat(0, status, true), -1);
  }
  // The slave's answer reports its failed write through CreateRespFile.
  EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]CreateRespFile write err(Size:"), 1);
}

TEST_F(CardTablesTest, PresenceFlagsFollowLoadsAndEjects) {
  EXPECT_FALSE(Mgr().IsExistCard(0));
  // A second argument of 1 loads a slot and 0 ejects it; slot 2 is out of range and never reads as
  // present.
  Mgr().SetSlotQueue(0, 1, nullptr);
  Mgr().SetSlotQueue(1, 1, nullptr);
  Mgr().SetSlotQueue(2, 1, nullptr);
  EXPECT_TRUE(Mgr().IsExistCard(0));
  EXPECT_TRUE(Mgr().IsExistCard(1));
  EXPECT_FALSE(Mgr().IsExistCard(2));
  Mgr().SetSlotQueue(1, 0, nullptr);
  EXPECT_FALSE(Mgr().IsExistCard(1));
  EXPECT_TRUE(Mgr().IsExistCard(0));
}

TEST_F(CardTablesTest, TotalSlotsCountTheSlavesCardsOnlyOnThe3DMaster) {
  BecomeMaster3D();
  // The 3D master counts its own two slots and the slave's two; the 3D slave and the sync master
  // count two.
  EXPECT_EQ(CLinkMgr::GetTotalSlotNum(), 4);
  BecomeSlave3D();
  EXPECT_EQ(CLinkMgr::GetTotalSlotNum(), 2);
  BecomeSyncMaster();
  EXPECT_EQ(CLinkMgr::GetTotalSlotNum(), 2);
}

}  // namespace
}  // namespace camlink_test
