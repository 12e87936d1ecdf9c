// The texts of the shot-information exchange and the exchange itself.

#include <gtest/gtest.h>

#include <string>

#include "camlink/link_if.h"
#include "camlink/link_util.h"
#include "support/link_test.h"
#include "syncpb/shot_info_records.h"

namespace camlink_test {
namespace {

// A record with a distinct value in every field. Its frameRate 0x0200007C prints as 33554556, as
// kExampleText shows.
SyncPbShotInfo Example() {
  SyncPbShotInfo info = SyncPbShotInfo();
  info.startTc[0] = 1;
  info.startTc[1] = 2;
  info.startTc[2] = 3;
  info.startTc[3] = 4;
  info.duration = 300;
  info.codecNo = 3;
  info.frameRate = 0x0200007C;
  info.frameRateFlag = 0;
  info.listNo = 2;
  return info;
}

// Example() answered for shot 5: the four timecode bytes, duration, codec, frame rate, flag and
// list number, in that order.
const char kExampleText[] = "[PARAM] 5\n[SHOTINFO] 1 2 3 4 300 3 33554556 0 2\n";

// Compares field by field and names the timecode byte that differs.
void ExpectSame(const SyncPbShotInfo& got, const SyncPbShotInfo& want) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(got.startTc[i], want.startTc[i]) << "byte " << i;
  EXPECT_EQ(got.duration, want.duration);
  EXPECT_EQ(got.codecNo, want.codecNo);
  EXPECT_EQ(got.frameRate, want.frameRate);
  EXPECT_EQ(got.frameRateFlag, want.frameRateFlag);
  EXPECT_EQ(got.listNo, want.listNo);
}

class ShotInfoTest : public LinkTest {
 protected:
  // Reads a completion file of the given content into a record that starts
  // as all nines.
  int ReadAnswer(const std::string& content, SyncPbShotInfo& info) {
    WriteFile(Path("answer.cmp"), content);
    // Filling the record with 9 first lets a failing read show which fields it left alone.
    info = ShotInfoFilledWith(9);
    return Mgr().GetShotInfoResp(Path("answer.cmp").c_str(), &info);
  }
};

// The shot number and frameRateFlag print signed and the other fields unsigned: 0x8200007C prints
// as 2181038204 and a flag of -1 as -1.
TEST_F(ShotInfoTest, RequestAndAnswerTexts) {
  EXPECT_EQ(Mgr().GetShotInfoParam(5), "[PARAM] 5\n");
  EXPECT_EQ(Mgr().GetShotInfoParam(-12), "[PARAM] -12\n");
  SyncPbShotInfo info = Example();
  EXPECT_EQ(Mgr().GetShotInfo(info, 5), kExampleText);
  info.startTc[0] = 255;
  info.frameRate = 0x8200007C;
  info.frameRateFlag = -1;
  info.listNo = 4294967295UL;
  EXPECT_EQ(Mgr().GetShotInfo(info, -1),
            "[PARAM] -1\n[SHOTINFO] 255 2 3 4 300 3 2181038204 -1 4294967295\n");
}

TEST_F(ShotInfoTest, AnswerReadsBackIntoTheSameRecord) {
  SyncPbShotInfo got;
  ASSERT_EQ(ReadAnswer(std::string("[CMD] Cmd_ShotInf\n") + kExampleText, got), 0);
  ExpectSame(got, Example());
}

TEST_F(ShotInfoTest, AnswerReaderTakesTheLastGoodLineAndStopsAtAnEmptyLine) {
  SyncPbShotInfo got;
  // The [X] line, which holds a full set of numbers, replaces the first [SHOTINFO] line, so the
  // tag is not checked. The empty line ends reading before the 7s.
  ASSERT_EQ(ReadAnswer("[CMD] Cmd_ShotInf\n[SHOTINFO] 9 9 9 9 1 1 1 1 1\n"
                       "[X] 1 2 3 4 300 3 33554556 0 2\n\n[SHOTINFO] 7 7 7 7 7 7 7 7 7\n",
                       got),
            0);
  ExpectSame(got, Example());
}

TEST_F(ShotInfoTest, TimecodeBytesKeepTheirLowEightBits) {
  SyncPbShotInfo got;
  // 257 keeps its low byte, 1, and 300 becomes 300 - 256 = 44.
  ASSERT_EQ(ReadAnswer("[SHOTINFO] 257 2 3 300 1 2 3 4 5\n", got), 0);
  EXPECT_EQ(got.startTc[0], 1);
  EXPECT_EQ(got.startTc[3], 44);
}

TEST_F(ShotInfoTest, AnIncompleteAnswerLineFailsAndLeavesWhatItRead) {
  const std::string line = "[SHOTINFO] 1 2 3 4 300 3 x 0 2";
  SyncPbShotInfo got;
  // The x in the frame-rate place stops the read. Timecode, duration and codec before it are
  // written; frame rate and list number keep 9.
  EXPECT_EQ(ReadAnswer("[CMD] Cmd_ShotInf\n" + line + "\n", got), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetShotInfoResp", "Invalid line(" + line + ")"), 1);
  EXPECT_EQ(got.startTc[3], 4);
  EXPECT_EQ(got.codecNo, 3UL);
  EXPECT_EQ(got.frameRate, 9UL);
  EXPECT_EQ(got.listNo, 9UL);

  EXPECT_EQ(ReadAnswer("[SHOTINFO] 1 2 3 4 300 3 33554556 0\n", got), -1);  // no list number
  EXPECT_EQ(ReadAnswer("[CMD] Cmd_ShotInf\n[PARAM] 5\n", got), -1);        // no answer line
}

TEST_F(ShotInfoTest, AnswerReaderRefusesANullRecordAndAMissingFile) {
  WriteFile(Path("answer.cmp"), kExampleText);
  // A null record fails with a warning before any read. A null path is an open error with an empty
  // name before ' open err'.
  EXPECT_EQ(Mgr().GetShotInfoResp(Path("answer.cmp").c_str(), nullptr), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetShotInfoResp", "Invalid Argument((nil))"), 1);

  SyncPbShotInfo got = Example();
  std::string missing = Path("missing.cmp");
  EXPECT_EQ(Mgr().GetShotInfoResp(missing.c_str(), &got), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetShotInfoResp", missing + " open err"), 1);
  EXPECT_EQ(Mgr().GetShotInfoResp(nullptr, &got), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetShotInfoResp", " open err"), 1);
}

// The number comes from the line after the command whatever its tag, with trailing words ignored.
// Only that line counts, so '[PARAM]' without a number fails even with a good line after it.
// 2147483648 is one above the largest 32-bit int and fails. 42 marks an unwritten output.
TEST_F(ShotInfoTest, SlaveTakesTheShotNumberFromTheFirstLineAfterTheCommand) {
  struct Case {
    std::string content;
    int result;
    int number;
  } cases[] = {
      {"[CMD] Cmd_ShotInf\n[PARAM] 5\n", 0, 5},
      {"[CMD] Cmd_ShotInf\n[CMD] Cmd_ShotInf\n[ANY] -3 more\n", 0, -3},  // tag not checked
      {"[CMD] Cmd_ShotInf\n\n[PARAM] 5\n", -1, 42},                     // empty line decides
      {"[CMD] Cmd_ShotInf\n", -1, 42},
      {"[CMD] Cmd_ShotInf\n[PARAM]\n[PARAM] 5\n", -1, 42},
      {"[CMD] Cmd_ShotInf\n[PARAM] 2147483648\n", -1, 42},  // past 32 bits
  };
  for (const Case& c : cases) {
    WriteFile(Path("Cmd_ShotInf"), c.content);
    int number = 42;
    EXPECT_EQ(Mgr().GetSlaveShotInfo(number), c.result) << c.content;
    EXPECT_EQ(number, c.number) << c.content;
  }
}

TEST_F(ShotInfoTest, SlaveReportsAMalformedShotNumberAndAMissingFile) {
  int number = 42;
  // No Cmd_ShotInf file exists yet here, so this is an open error.
  EXPECT_EQ(Mgr().GetSlaveShotInfo(number), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveShotInfo", Path("Cmd_ShotInf") + " open err"), 1);

  WriteFile(Path("Cmd_ShotInf"), "[CMD] Cmd_ShotInf\n[PARAM] five\n");
  // A word in the number's place is a warning, and the output keeps 42.
  EXPECT_EQ(Mgr().GetSlaveShotInfo(number), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetSlaveShotInfo", "Invalid line([PARAM] five)"), 1);
  EXPECT_EQ(number, 42);
}

// Master and slave in one process: the roles are switched between the steps.
TEST_F(ShotInfoTest, ShotInformationTravelsToTheMasterAndDecidesTheStart) {
  BecomeSyncMaster();
  LinkQueue master = Queue(LK_CMD_SHOTINF);
  // Unlike the seek, the parameters go in the queue text, GetShotInfoParam(5) giving '[PARAM]
  // 5\n'.
  ASSERT_EQ(Mgr().SetCmdQueue(master, Mgr().GetShotInfoParam(5)), 0);

  BecomeSyncSlave();
  std::string cmdPath = Path("Cmd_ShotInf");
  LinkQueue request = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RequestCmd(&cmdPath[0], request), 0);
  ASSERT_EQ(request.type, LK_CMD_SHOTINF);
  int number = -1;
  ASSERT_EQ(Mgr().GetSlaveShotInfo(number), 0);
  EXPECT_EQ(number, 5);
  SyncPbShotInfo slaveShot = Example();
  slaveShot.frameRate = 0x010000B2;
  slaveShot.startTc[0] = 0x10;  // 04:03:02:10
  slaveShot.duration = 500;
  CLinkIF link;
  // The answer carries the requested number back with the slave's own shot record.
  ASSERT_EQ(link.SetResp(LK_CMD_SHOTINF, Mgr().GetShotInfo(slaveShot, number)), 0);

  BecomeSyncMaster();
  std::string respPath = Path("Cmd_ShotInf.cmp");
  LinkQueue answer = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RespCmd(&respPath[0], answer, 0), 0);
  ASSERT_EQ(Mgr().WaitCmdQueue(master), 0);
  EXPECT_EQ(master.resp, 0);
  SyncPbShotInfo received = SyncPbShotInfo();
  ASSERT_EQ(Mgr().GetShotInfoResp(respPath.c_str(), &received), 0);
  ExpectSame(received, slaveShot);

  // The slave's shot starts 10 frames after the master's.
  SyncPbShotInfo masterShot = slaveShot;
  masterShot.startTc[0] = 0x00;
  unsigned long masterPos = 25;
  unsigned long slaveOffset = 0;
  // With the master at 25 and the slave's shot starting 10 frames later, slaveOffset becomes 25 -
  // 10 = 15.
  EXPECT_EQ(Mgr().CheckSyncPb(masterShot, 25, masterPos, received, slaveOffset), 1);
  EXPECT_EQ(slaveOffset, 15UL);
}

}  // namespace
}  // namespace camlink_test
