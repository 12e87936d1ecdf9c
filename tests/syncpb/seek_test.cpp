// The seek exchange: command file, the slave's reading, answer text and the
// master's reading of the answer.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "camlink/link_if.h"
#include "camlink/link_util.h"
#include "support/full_disk.h"
#include "support/invalid_line.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// The fixture's members first and second receive the slave reader's positions. They are set to 9
// before each read, so a case can tell a written output from one left alone.
class SeekTest : public LinkTest {
 protected:
  // Reads a seek command file of the given content; the outputs start as 9s.
  int ReadSeek(const std::string& content, FromToInfo* info) {
    // The file goes to Path("Cmd_Seek"), the path the slave reader opens, as its open error in
    // WriterAndReaderFailures shows.
    WriteFile(Path("Cmd_Seek"), content);
    first = 9;
    second = 9;
    return Mgr().GetSlaveSeekPos(first, second, info);
  }
  // All five record fields at 9, so a test can see which fields a read wrote; for example, value5
  // stays 9 after a record line with four numbers.
  static FromToInfo Nines() { return FromToInfo{9, 9, 9, 9, 9}; }

  unsigned long first = 9;
  unsigned long second = 9;
};

// The record line appears only when a record pointer is passed. 4294967295 shows that positions
// and record fields are printed as plain unsigned decimals.
TEST_F(SeekTest, CommandFileCarriesThePositionsAndTheOptionalRecord) {
  ASSERT_EQ(Mgr().SetMasterSeekPos(10, 250, nullptr), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Seek")), "[CMD] Cmd_Seek\n[PARAM] 10 250\n");
  FromToInfo info{1, 2, 3, 4, 4294967295UL};
  ASSERT_EQ(Mgr().SetMasterSeekPos(4294967295UL, 0, &info), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Seek")),
            "[CMD] Cmd_Seek\n[PARAM] 4294967295 0\n[FROMTO] 1 2 3 4 4294967295\n");
}

// One three-line file serves both calls. With a null record, the [FROMTO] line still leaves the
// result at 0; with a record, its numbers fill value1 to value5.
TEST_F(SeekTest, SlaveReadsThePositionsAndTheRecordOnlyWhenAskedFor) {
  const std::string file = "[CMD] Cmd_Seek\n[PARAM] 10 250\n[FROMTO] 1 2 3 4 5\n";
  EXPECT_EQ(ReadSeek(file, nullptr), 0);
  EXPECT_EQ(first, 10UL);
  EXPECT_EQ(second, 250UL);

  FromToInfo info = Nines();
  EXPECT_EQ(ReadSeek(file, &info), 0);
  EXPECT_EQ(info.value1, 1UL);
  EXPECT_EQ(info.value5, 5UL);
  EXPECT_EQ(second, 250UL);
}

// Each row gives the file, the expected result, the positions afterward (9 meaning unwritten) and
// the line expected in the warning. With '[PARAM] 1 2', an empty line, then '[PARAM] 3 4', reading
// stops at the empty line, so 1 and 2 stay. '[PARAM] 1 x' is skipped with a warning and '5 6' is
// taken. A file with no [PARAM] line holding two numbers gives -1.
TEST_F(SeekTest, SlaveReaderLineRules) {
  struct Case {
    const char* what;
    std::string content;
    int result;
    unsigned long first, second;
    std::string invalidLine;  // logged at warning level, when not empty
  } cases[] = {
      {"a later seek line overrides", "[PARAM] 1 2\n[PARAM] 3 4\n", 0, 3, 4, ""},
      {"one number only", "[CMD] Cmd_Seek\n[PARAM] 10\n", -1, 9, 9, "[PARAM] 10"},
      {"a bad line is skipped", "[PARAM] 1 x\n[PARAM] 5 6\n", 0, 5, 6, "[PARAM] 1 x"},
      {"other tags count for nothing", "[SEEK] 1 2\n", -1, 9, 9, ""},
      {"an empty line ends the file", "[PARAM] 1 2\n\n[PARAM] 3 4\n", 0, 1, 2, ""},
      {"no seek line", "[CMD] Cmd_Seek\n", -1, 9, 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is cleared for each row, so the warning check sees only that row's lines.
    hostsim::SimLog::Clear();
    EXPECT_EQ(ReadSeek(c.content, nullptr), c.result);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    ExpectInvalidLineWarning("GetSlaveSeekPos", c.invalidLine);
  }
}

// The four-number [FROMTO] line gives -1 and one warning. Yet 10, 250 and the first four record
// fields stay written and value5 keeps its 9. The later '[PARAM] 7 8' is not taken, because first
// remains 10.
TEST_F(SeekTest, ABrokenRecordSpoilsTheCommandButKeepsWhatWasRead) {
  FromToInfo info = Nines();
  EXPECT_EQ(ReadSeek("[CMD] Cmd_Seek\n[PARAM] 10 250\n[FROMTO] 1 2 3 4\n[PARAM] 7 8\n", &info), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetSlaveSeekPos", "Invalid line([FROMTO] 1 2 3 4)"), 1);
  EXPECT_EQ(first, 10UL);
  EXPECT_EQ(second, 250UL);
  EXPECT_EQ(info.value4, 4UL);
  EXPECT_EQ(info.value5, 9UL);
  // Without a record to fill the same file is good.
  EXPECT_EQ(ReadSeek("[CMD] Cmd_Seek\n[PARAM] 10 250\n[FROMTO] 1 2 3 4\n", nullptr), 0);
}

// The signed parameter goes on [PARAM] and total and current on [SEEKINFO]. Read back behind a
// [CMD] line, they give 900 and 120 and one info line. -2 shows that the parameter is printed
// signed.
TEST_F(SeekTest, AnswerTextAndItsReading) {
  const std::string answer = Mgr().GetSeekInfo(3, 900, 120);
  EXPECT_EQ(answer, "[PARAM] 3\n[SEEKINFO] 900 120\n");
  WriteFile(Path("seek.cmp"), "[CMD] Cmd_Seek\n" + answer);
  unsigned long total = 0;
  unsigned long current = 0;
  EXPECT_EQ(Mgr().GetSeekInfoResp(Path("seek.cmp").c_str(), total, current), 0);
  EXPECT_EQ(total, 900UL);
  EXPECT_EQ(current, 120UL);
  EXPECT_EQ(LogCount(hostsim::kInfo, "GetSeekInfoResp", "Total(900), Cur(120)"), 1);
  EXPECT_EQ(Mgr().GetSeekInfo(-2, 4294967295UL, 0), "[PARAM] -2\n[SEEKINFO] 4294967295 0\n");
}

TEST_F(SeekTest, AnswerReaderFailures) {
  // Both outputs start at values other than zero, so a failing read shows which of them it wrote.
  unsigned long total = 5;
  unsigned long current = 6;
  WriteFile(Path("seek.cmp"), "[CMD] Cmd_Seek\n[PARAM] 3\n");
  // A file with no [SEEKINFO] line fails and writes neither output.
  EXPECT_EQ(Mgr().GetSeekInfoResp(Path("seek.cmp").c_str(), total, current), -1);
  EXPECT_EQ(total, 5UL);
  EXPECT_EQ(current, 6UL);

  // A line that parses in part overwrites what it read, and is reported.
  WriteFile(Path("seek.cmp"), "[CMD] Cmd_Seek\n[SEEKINFO] 800 y\n");
  EXPECT_EQ(Mgr().GetSeekInfoResp(Path("seek.cmp").c_str(), total, current), -1);
  EXPECT_EQ(total, 800UL);
  EXPECT_EQ(current, 6UL);
  // The info line carries the values as they stand after the partial read: 800 from the file and 6
  // from before.
  EXPECT_EQ(LogCount(hostsim::kInfo, "GetSeekInfoResp", "Total(800), Cur(6)"), 1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetSeekInfoResp", "Invalid line([SEEKINFO] 800 y)"), 1);

  const std::string missing = Path("missing.cmp");
  // A path that does not exist is an error-level open failure, and the message names the path.
  EXPECT_EQ(Mgr().GetSeekInfoResp(missing.c_str(), total, current), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSeekInfoResp", missing + " open err"), 1);
}

TEST_F(SeekTest, WriterAndReaderFailures) {
  unsigned long a = 0;
  unsigned long b = 0;
  // No command file has been written in this test yet, so the reader's open fails.
  EXPECT_EQ(Mgr().GetSlaveSeekPos(a, b, nullptr), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveSeekPos", Path("Cmd_Seek") + " open err"), 1);

  // A directory in the command file's place makes the writer's open fail.
  ASSERT_EQ(mkdir(Path("Cmd_Seek").c_str(), 0755), 0);
  EXPECT_EQ(Mgr().SetMasterSeekPos(1, 2, nullptr), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetMasterSeekPos", Path("Cmd_Seek") + " open err"), 1);
}

TEST_F(SeekTest, AFullDiskIsAFailedWrite) {
  {
    FullDisk full(8);
    // The -1 comes from the write, not the open, as the single Write Err line checked below shows.
    EXPECT_EQ(Mgr().SetMasterSeekPos(10, 250, nullptr), -1);
  }
  EXPECT_EQ(LogCount(hostsim::kError, "SetMasterSeekPos", "Write Err"), 1);
}

// Master and slave in one process: the roles are switched between the steps.
TEST_F(SeekTest, SeekTravelsToTheSlaveAndItsPositionBack) {
  // The seek's parameters travel in the command file written here, so it is queued with an empty
  // text.
  BecomeSyncMaster();
  FromToInfo sent{11, 12, 13, 14, 15};
  ASSERT_EQ(Mgr().SetMasterSeekPos(300, 1200, &sent), 0);
  LinkQueue master = Queue(LK_CMD_SEEK);
  ASSERT_EQ(Mgr().SetCmdQueue(master, ""), 0);
  // Queuing the seek leaves its command file as written.
  EXPECT_EQ(ReadFile(Path("Cmd_Seek")),
            "[CMD] Cmd_Seek\n[PARAM] 300 1200\n[FROMTO] 11 12 13 14 15\n");

  // As slave, RequestCmd on the command file reports the seek type; GetSlaveSeekPos then reads
  // both positions and all five record fields.
  BecomeSyncSlave();
  std::string cmdPath = Path("Cmd_Seek");
  LinkQueue request = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RequestCmd(&cmdPath[0], request), 0);
  ASSERT_EQ(request.type, LK_CMD_SEEK);
  unsigned long a = 0;
  unsigned long b = 0;
  FromToInfo received = FromToInfo();
  ASSERT_EQ(Mgr().GetSlaveSeekPos(a, b, &received), 0);
  EXPECT_EQ(a, 300UL);
  EXPECT_EQ(b, 1200UL);
  EXPECT_EQ(received.value1, 11UL);
  EXPECT_EQ(received.value5, 15UL);
  CLinkIF link;
  // The slave answers through CLinkIF with total 5000 and current 300.
  ASSERT_EQ(link.SetResp(LK_CMD_SEEK, Mgr().GetSeekInfo(1, 5000, 300)), 0);

  BecomeSyncMaster();
  std::string respPath = Path("Cmd_Seek.cmp");
  LinkQueue answer = Queue(LK_CMD_NONE);
  // Back as master, RespCmd takes in Cmd_Seek.cmp and WaitCmdQueue completes the queued seek
  // before the answer is parsed.
  ASSERT_EQ(Mgr().RespCmd(&respPath[0], answer, 0), 0);
  ASSERT_EQ(Mgr().WaitCmdQueue(master), 0);
  unsigned long total = 0;
  unsigned long current = 0;
  ASSERT_EQ(Mgr().GetSeekInfoResp(respPath.c_str(), total, current), 0);
  EXPECT_EQ(total, 5000UL);
  EXPECT_EQ(current, 300UL);
}

}  // namespace
}  // namespace camlink_test
