// The card texts the builders write, and what the readers make of them.

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include "card/card_test_support.h"

namespace camlink_test {
namespace {

// Each test starts with a zeroed record and status, so any field a test leaves unset is written as
// 0 or as empty text.
class CardTextTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    memset(&info, 0, sizeof info);
    memset(&status, 0, sizeof status);
  }
  _CARD_INFO info;
  _CARD_STATUS status;
};

TEST_F(CardTextTest, InfoBlockWritesEveryNumberAsSigned32BitDecimal) {
  strcpy(info.cardId, "C1");
  strcpy(info.brand, "B");
  strcpy(info.model, "M");
  strcpy(info.firm, "1.0");
  strcpy(info.mount, "/m");  // userId stays empty
  info.fd = -1;
  info.cardType = 3000000000u;
  info.totalCap = 2147483647;
  info.support = -2147483647 - 1;
  info.spec = -5;
  info.wrRate = 0;
  info.rdRate = 9;
  info.eol = true;
  info.unit = 0xFFFFFFFFu;
  info.rtCap = 2147483648u;
  status.pw = 1;
  status.op = -2;
  status.fmt = true;
  status.search = true;
  status.total = 30;
  status.rtFree = 40;
  // Changing slot 1 alone makes the texts carry a single "[PARAM] 1" block.
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(1, info, status), 0);
  // Unsigned fields come out as their signed 32-bit value: 3000000000 - 4294967296 = -1294967296,
  // 0xFFFFFFFF gives -1, and 2147483648 gives -2147483648. CARDSTAT lists pw, op, fmt, wp, rt,
  // total, rtFree, search.
  EXPECT_EQ(Mgr().GetCardInfoStr(),
            "[PARAM] 1\n"
            "[CARDID] C1\n"
            "[BRAND] B\n"
            "[MODEL] M\n"
            "[FIRM] 1.0\n"
            "[USERID] \n"
            "[MOUNT] /m\n"
            "[FD] -1\n"
            "[CARDTYPE] -1294967296\n"
            "[TOTALCAP] 2147483647\n"
            "[SUPPORT] -2147483648\n"
            "[SPEC] -5\n"
            "[WRRATE] 0\n"
            "[RDRATE] 9\n"
            "[EOL] 1\n"
            "[UNIT] -1\n"
            "[RTCAP] -2147483648\n"
            "[CARDSTAT] 1 -2 1 0 0 30 40 1\n");
  EXPECT_EQ(Mgr().GetCardStatStr(), "[PARAM] 1\n[CARDSTAT] 1 -2 1 0 0 30 40 1\n");

  // The negative numbers read back as the same 32-bit values; the empty
  // user identifier is an invalid line that leaves the field zeroed.
  _CARD_INFO read[2];
  _CARD_STATUS readStatus[2];
  // The 0x5A fill makes any byte the reader leaves alone visible, as the check on slot 0 shows.
  memset(read, 0x5A, sizeof read);
  // The reader reads the file that the change above wrote. The result has one bit per announced
  // slot, so slot 1 alone gives 2.
  ASSERT_EQ(ReadInfo("N_Q7Inf", read, readStatus), 2);
  ExpectSameInfo(info, read[1]);
  ExpectSameStatus(status, readStatus[1]);
  // Reading -1294967296 back into the unsigned field gives 3000000000 again.
  EXPECT_EQ(read[1].cardType, 3000000000u);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetExtCardInfo", "Invalid line([USERID] )"), 1);
  EXPECT_EQ(read[0].cardId[0], 0x5A);  // slot 0 was not announced: untouched
}

TEST_F(CardTextTest, TextFieldWithoutTerminatorIsWrittenUpToItsWidthLessOne) {
  memset(info.cardId, 'X', sizeof info.cardId);  // 17 letters, no terminator
  strcpy(info.brand, "after");
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(0, info, status), 0);
  std::string text = Mgr().GetCardInfoStr();
  // cardId holds 17 bytes, so 16 letters are written, and brand still starts its own line.
  EXPECT_NE(text.find("[CARDID] " + std::string(16, 'X') + "\n[BRAND] after\n"),
            std::string::npos);
}

TEST_F(CardTextTest, TextsAreEmptyWithoutValidSlots) {
  status.pw = 5;
  // Only a status change has been made, and the texts show no slot: both stay empty, without even
  // a [PARAM] line.
  ASSERT_EQ(Mgr().ChangeMasterCardStat(0, status, false), 0);
  EXPECT_EQ(Mgr().GetCardInfoStr(), "");
  EXPECT_EQ(Mgr().GetCardStatStr(), "");
}

// What each reader returns for a file; the content follows a "[CMD]" line.
struct ReaderCase {
  // The label that SCOPED_TRACE shows when a case fails.
  const char* name;
  // Added after "[CMD] N_Q7Inf\n" to form the file.
  const char* content;
  // The info reader's result: the mask of announced slots (bit 0 for slot 0, bit 1 for slot 1), or
  // -1.
  int infoResult;
  int statResult;
};

// The readers can differ. With "[PARAM] 0\n[PARAM] 2\n[PARAM] 1\n" the info reader stops at slot 2
// with mask 1, while the status reader goes on to 1|2 = 3. For the malformed CARDSTAT lines the
// status reader answers -1, while the info reader still returns a mask.
const ReaderCase kReaderCases[] = {
    {"only the command line", "\n", 0, 0},
    {"both slots, last line without newline", "[PARAM] 0\n[PARAM] 1", 3, 3},
    {"an empty line ends the content", "[PARAM] 0\n\n[PARAM] 1\n", 1, 1},
    {"slot given as text counts as slot 0", "[PARAM] x\n", 1, 1},
    {"slot with trailing letters", "[PARAM] 1x\n", 2, 2},
    {"slot line without a value", "[PARAM]\n[PARAM] 1\n", 2, 2},
    {"slot 2 stops only the info reader", "[PARAM] 0\n[PARAM] 2\n[PARAM] 1\n", 1, 3},
    {"slot -1 stops only the info reader", "[PARAM] -1\n[PARAM] 1\n", 0, 2},
    {"status line of three numbers", "[PARAM] 0\n[CARDSTAT] 1 2 3\n[PARAM] 1\n", 1, -1},
    {"status line with a word", "[PARAM] 1\n[CARDSTAT] 1 2 x 4 5 6 7 8\n[PARAM] 0\n", 2, -1},
    {"status number past 32 bits", "[PARAM] 0\n[CARDSTAT] 1 2 3 4 5 4294967296 7 8\n", 1, -1},
    {"status tag alone", "[PARAM] 0\n[CARDSTAT]\n[PARAM] 1\n", 3, -1},
    {"status tag glued to its first number", "[PARAM] 0\n[CARDSTAT]1 2 3 4 5 6 7 8\n", 1, -1},
    {"blank and carriage-return lines", "[PARAM] 1\n \n\r\n[PARAM] 0\n", 3, 3},
    {"unknown tags and extra words", "[FOO] 1\n[PARAM] 1 extra\n[CARDSTAT] 1 2 3 4 5 6 7 8 9\n",
     2, 2},
};

TEST_F(CardTextTest, ReadersAgainstTruncatedAndMalformedFiles) {
  for (const ReaderCase& c : kReaderCases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("N_Q7Inf"), std::string("[CMD] N_Q7Inf\n") + c.content);
    _CARD_INFO readInfo[2];
    _CARD_STATUS readStatus[2];
    // Only the results are checked; the records stay uninitialized.
    EXPECT_EQ(ReadInfo("N_Q7Inf", readInfo, readStatus), c.infoResult);
    EXPECT_EQ(ReadStat("N_Q7Inf", readStatus), c.statResult);
  }
}

TEST_F(CardTextTest, ReadersReportWhatStoppedThem) {
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
  WriteFile(Path("f"), "[CMD] N_Q7Inf\n[PARAM] 2\n");
  // Slot 2 makes the info reader log an error and answer 0. The status reader also answers 0 but
  // logs nothing under its own name.
  EXPECT_EQ(ReadInfo("f", readInfo, readStatus), 0);
  EXPECT_EQ(LogCount(hostsim::kError, "GetExtCardInfo", "invalid slot 2"), 1);
  EXPECT_EQ(ReadStat("f", readStatus), 0);
  EXPECT_EQ(hostsim::SimLog::CountContaining("GetExtCardStat"), 0);

  // The [CMD] value names the status command, yet the info reader parses the file all the same.
  WriteFile(Path("f"), "[CMD] N_Q7Stat\n[PARAM] 0\n[CARDSTAT] 1 2 3\n");
  EXPECT_EQ(ReadInfo("f", readInfo, readStatus), 1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetExtCardInfo", "Invalid line([CARDSTAT] 1 2 3)"), 1);
  EXPECT_EQ(ReadStat("f", readStatus), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetExtCardStat", "Invalid line([CARDSTAT] 1 2 3)"), 1);

  // A missing file and a directory both fail to open: each reader answers -1 and logs the full
  // path.
  for (const char* name : {"missing", "."}) {
    std::string path = Path(name);
    EXPECT_EQ(ReadInfo(name, readInfo, readStatus), -1);
    EXPECT_EQ(LogCount(hostsim::kError, "GetExtCardInfo", path + " open err"), 1);
    EXPECT_EQ(ReadStat(name, readStatus), -1);
    EXPECT_EQ(LogCount(hostsim::kError, "GetExtCardStat", path + " open err"), 1);
  }
}

TEST_F(CardTextTest, ReadersIgnoreNullArguments) {
  std::string path = Path("missing");
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
  // A null path or a null array gives 0 and no log line, though the path names a missing file that
  // would otherwise give -1.
  EXPECT_EQ(Mgr().GetExtCardInfo(nullptr, readInfo, readStatus), 0);
  EXPECT_EQ(Mgr().GetExtCardInfo(&path[0], nullptr, readStatus), 0);
  EXPECT_EQ(Mgr().GetExtCardInfo(&path[0], readInfo, nullptr), 0);
  EXPECT_EQ(Mgr().GetExtCardStat(nullptr, readStatus), 0);
  EXPECT_EQ(Mgr().GetExtCardStat(&path[0], nullptr), 0);
  EXPECT_TRUE(hostsim::SimLog::Lines().empty());
}

TEST_F(CardTextTest, OversizedWordsAreCutToTheirFieldAndNeverWrittenPast) {
  std::string huge(100000, 'u');
  WriteFile(Path("f"), "[CMD] N_Q7Inf\n[PARAM] 0\n"
                       "[MOUNT] " + std::string(300, 'm') + "\n"
                       "[FD] 12\n"
                       "[FIRM] 123456789\n"
                       "[USERID] " + huge + "\n"
                       "[CARDID] " + std::string(17, 'c') + "\n"
                       "[BRAND] b\n");
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
  // The 100000-character USERID line is consumed whole, since the CARDID line after it is still
  // read.
  ASSERT_EQ(ReadInfo("f", readInfo, readStatus), 1);
  EXPECT_EQ(std::string(readInfo[0].cardId), std::string(16, 'c'));
  EXPECT_STREQ(readInfo[0].brand, "b");
  // firm holds 5 bytes: "123456789" keeps its first 4 characters.
  EXPECT_STREQ(readInfo[0].firm, "1234");
  // userId keeps 492 characters and mount keeps 258, each one less than the field's width.
  EXPECT_EQ(std::string(readInfo[0].userId), std::string(492, 'u'));
  EXPECT_EQ(std::string(readInfo[0].mount), std::string(258, 'm'));
  EXPECT_EQ(readInfo[0].fd, 12);  // the field after the mount is intact
}

TEST_F(CardTextTest, NumbersFollowTheCamerasConversions) {
  WriteFile(Path("f"), "[CMD] N_Q7Inf\n[PARAM] 1\n"
                       "[FD] 99999999999\n"
                       "[TOTALCAP] -99999999999\n"
                       "[SUPPORT] 12abc\n"
                       "[WRRATE] abc\n"
                       "[RDRATE] +7\n"
                       "[CARDTYPE] -1\n"
                       "[UNIT] 99999999999\n"
                       "[RTCAP] 4294967295\n"
                       "[SPEC] 300\n"
                       "[EOL] 7\n"
                       "[CARDSTAT] -1 2147483647 5 0 -3 -2147483648 0 1\n");
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
  // Signed fields saturate: 99999999999 becomes INT32_MAX and -99999999999 becomes INT32_MIN. A
  // number read stops at the first non-digit ("12abc" gives 12), no digits give 0, and "+7" gives
  // 7. Unsigned fields give 0xFFFFFFFF for both -1 and 99999999999. spec keeps 300 - 256 = 44.
  ASSERT_EQ(ReadInfo("f", readInfo, readStatus), 2);
  const _CARD_INFO& i = readInfo[1];
  EXPECT_EQ(i.fd, INT32_MAX);
  EXPECT_EQ(i.totalCap, INT32_MIN);
  EXPECT_EQ(i.support, 12);
  EXPECT_EQ(i.wrRate, 0);
  EXPECT_EQ(i.rdRate, 7);
  EXPECT_EQ(i.cardType, 0xFFFFFFFFu);
  EXPECT_EQ(i.unit, 0xFFFFFFFFu);
  EXPECT_EQ(i.rtCap, 0xFFFFFFFFu);
  EXPECT_EQ(i.spec, 44);  // low 8 bits of 300
  EXPECT_TRUE(i.eol);
  const _CARD_STATUS& s = readStatus[1];
  EXPECT_EQ(s.pw, -1);
  EXPECT_EQ(s.op, INT32_MAX);
  EXPECT_TRUE(s.fmt);
  EXPECT_FALSE(s.wp);
  EXPECT_TRUE(s.rt);
  EXPECT_EQ(s.total, INT32_MIN);
  EXPECT_EQ(s.rtFree, 0);
  EXPECT_TRUE(s.search);

  // Flags go back out as 0 or 1.
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(0, readInfo[1], readStatus[1]), 0);
  // Flags read as 5 and -3 became true and go back out as 1.
  EXPECT_NE(Mgr().GetCardStatStr().find("[CARDSTAT] -1 2147483647 1 0 1 -2147483648 0 1\n"),
            std::string::npos);
}

TEST_F(CardTextTest, BadStatusLineKeepsTheAmountsItReadAlready) {
  // The CARDSTAT line has seven numbers, one fewer than the eight it needs.
  WriteFile(Path("f"), "[CMD] N_Q7Stat\n[PARAM] 0\n[CARDSTAT] 9 9 1 1 1 66 77\n");
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
  ASSERT_EQ(ReadInfo("f", readInfo, readStatus), 1);
  // The last two numbers, 66 and 77, are stored even though the line is rejected.
  EXPECT_EQ(readStatus[0].total, 66);
  EXPECT_EQ(readStatus[0].rtFree, 77);
  // The first numbers are not stored; pw reads 0, so the test relies on "[PARAM] 0" having zeroed
  // the slot's status.
  EXPECT_EQ(readStatus[0].pw, 0);
  EXPECT_FALSE(readStatus[0].fmt);
}

TEST_F(CardTextTest, LinesBeforeTheFirstSlotGoIntoSlotZeroUnannounced) {
  _CARD_INFO readInfo[2];
  _CARD_STATUS readStatus[2];
  memset(readInfo, 0x5A, sizeof readInfo);
  memset(readStatus, 0x5A, sizeof readStatus);
  WriteFile(Path("f"), "[CMD] N_Q7Inf\n[CARDID] EARLY\n[CARDSTAT] 1 2 3 4 5 6 7 8\n"
                       "[PARAM] 1\n[CARDID] LATE\n");
  // Lines before any [PARAM] fill slot 0 without setting its bit and without zeroing its record:
  // the mask is 2, from slot 1 only.
  ASSERT_EQ(ReadInfo("f", readInfo, readStatus), 2);
  EXPECT_STREQ(readInfo[0].cardId, "EARLY");
  EXPECT_EQ(readInfo[0].brand[0], 0x5A);  // not zeroed
  EXPECT_EQ(readStatus[0].pw, 1);
  EXPECT_STREQ(readInfo[1].cardId, "LATE");

  // The status reader makes a slot current without zeroing its record.
  memset(readStatus, 0x5A, sizeof readStatus);
  WriteFile(Path("f"), "[CMD] N_Q7Stat\n[PARAM] 1\n[CARDID] X\n");
  // "[PARAM] 1" alone sets bit 1, and the status reader ignores the CARDID line.
  ASSERT_EQ(ReadStat("f", readStatus), 2);
  EXPECT_EQ(readStatus[1].pw, 0x5A5A5A5A);
}

}  // namespace
}  // namespace camlink_test
