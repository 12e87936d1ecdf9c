// The seal of exchanged files: its check, its form, and the refusals of every
// kind of reader when both cameras have it on.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "camlink/link_if.h"
#include "command/crc32.h"
#include "command/seal.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

TEST(Crc32Test, ReferenceVectors) {
  struct Case {
    const char* text;
    uint32_t crc;
  } const cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camlink::Crc32(c.text, strlen(c.text)), c.crc) << '"' << c.text << '"';
  }
  // All 256 byte values, as a binary file would hold them.
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(camlink::Crc32(all, sizeof all), 0x29058C73u);
}

TEST(Crc32Test, ContinuesOverParts) {
  const char text[] = "123456789";
  for (size_t cut = 0; cut <= 9; ++cut) {
    EXPECT_EQ(camlink::Crc32(text + cut, 9 - cut, camlink::Crc32(text, cut)), 0xCBF43926u) << cut;
  }
}

// The words of a file's first line.
std::vector<std::string> FirstLineWords(const std::string& content) {
  std::vector<std::string> words;
  std::string line = content.substr(0, content.find('\n'));
  size_t from = 0;
  while (from <= line.size()) {
    size_t blank = line.find(' ', from);
    if (blank == std::string::npos) blank = line.size();
    words.push_back(line.substr(from, blank - from));
    from = blank + 1;
  }
  return words;
}

std::string Sequence(const std::string& content) {
  std::vector<std::string> words = FirstLineWords(content);
  return words.size() == 4 ? words[2] : std::string();
}

class SealTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    setenv("LK_SEAL", "1", 1);
  }

  // The master sends "Cmd_Fmt" with `param`; the slave takes the command in.
  void SendAndTakeIn(const std::string& param = "") {
    BecomeMaster3D();
    LinkQueue q = Queue(LK_CMD_FMT);
    ASSERT_EQ(Mgr().SetCmdQueue(q, param), 0);
    BecomeSlave3D();
    LinkQueue request = Queue(LK_CMD_NONE);
    std::string path = Path("Cmd_Fmt");
    ASSERT_EQ(Mgr().RequestCmd(&path[0], request), 0);
    ASSERT_EQ(request.type, LK_CMD_FMT);
  }

  // The master takes in the completion file at `path`.
  int TakeAnswer(const std::string& path, LinkQueue& answer) {
    BecomeMaster3D();
    answer = Queue(LK_CMD_NONE);
    std::string p = path;
    return Mgr().RespCmd(&p[0], answer, 0);
  }

  // The master takes in the answer now at "Cmd_Fmt.cmp"; its wait ends with
  // the result the answer carries.
  void ExpectAnswerEndsTheWait(int32_t resp) {
    LinkQueue got;
    ASSERT_EQ(TakeAnswer(Path("Cmd_Fmt.cmp"), got), 0);
    LinkQueue wait = Queue(LK_CMD_FMT);
    ASSERT_EQ(Mgr().WaitCmdQueue(wait), 0);
    EXPECT_EQ(wait.resp, resp);
  }
};

TEST_F(SealTest, CommandAndAnswerCarryOneSequenceAndAWholeExchangeRuns) {
  SendAndTakeIn("[PARAM] 1");
  std::string command = ReadFile(Path("Cmd_Fmt"));
  std::vector<std::string> words = FirstLineWords(command);
  ASSERT_EQ(words.size(), 4u) << command;
  EXPECT_EQ(words[0], "[CMD]");
  EXPECT_EQ(words[1], "Cmd_Fmt");
  EXPECT_GT(strtoull(words[2].c_str(), nullptr, 10), 1000000000000000ULL);  // microseconds since 1970
  EXPECT_EQ(words[3].size(), 10u);
  EXPECT_EQ(command.substr(command.find('\n')), "\n[PARAM] 1\n");

  CLinkIF link;
  ASSERT_EQ(link.SetResp(LK_CMD_FMT, -3, 0xFFFFFFFF), 0);
  std::string answer = ReadFile(Path("Cmd_Fmt.cmp"));
  EXPECT_EQ(Sequence(answer), words[2]);
  EXPECT_EQ(answer.substr(answer.find('\n')), "\n[RESP] -3\n");

  ExpectAnswerEndsTheWait(-3);
}

TEST_F(SealTest, OffWritesEveryFileAsWithoutTheSeal) {
  for (const char* value : {"0", "", "yes"}) {
    setenv("LK_SEAL", value, 1);
    BecomeMaster3D();
    LinkQueue q = Queue(LK_CMD_FMT);
    ASSERT_EQ(Mgr().SetCmdQueue(q, "[PARAM] 1"), 0);
    EXPECT_EQ(ReadFile(Path("Cmd_Fmt")), "[CMD] Cmd_Fmt\n[PARAM] 1\n") << value;
    ASSERT_EQ(Mgr().DeleteCmdQueue(q), 0);
    BecomeSlave3D();
    CLinkIF link;
    ASSERT_EQ(link.SetResp(LK_CMD_FMT, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(ReadFile(Path("Cmd_Fmt.cmp")), "[CMD] Cmd_Fmt\n[RESP] 0\n") << value;
  }
}

// A camera without the seal reads a sealed peer's files as it always did:
// every reader ignores the further words of the "[CMD]" line.
TEST_F(SealTest, UnsealedCameraReadsSealedFilesAsBefore) {
  BecomeMaster3D();
  CLinkUtil util;
  ASSERT_EQ(util.SetDelClip(nullptr, LK_CMD_PARAM_2), 0);
  ASSERT_EQ(util.SetStrideTypeOfMaster(3), 0);
  _CARD_INFO info;
  _CARD_STATUS status;
  memset(&info, 0, sizeof info);
  memset(&status, 0, sizeof status);
  strcpy(info.cardId, "CARD-A");
  status.rtFree = 77;
  ASSERT_EQ(Mgr().ChangeMasterCardInfo(1, info, status), 0);
  ASSERT_EQ(FirstLineWords(ReadFile(Path("N_Q7Inf"))).size(), 4u);

  unsetenv("LK_SEAL");
  BecomeSlave3D();
  std::string path = Path("Cmd_Del");
  LinkQueue request = Queue(LK_CMD_NONE);
  EXPECT_EQ(Mgr().RequestCmd(&path[0], request), 0);
  EXPECT_EQ(request.type, LK_CMD_DEL);
  LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
  EXPECT_EQ(util.GetSlaveClipCmdParam(LK_CMD_DEL, param), 0);
  EXPECT_EQ(param, LK_CMD_PARAM_2);
  int stride = -1;
  EXPECT_EQ(util.GetStrideTypeOfMaster(stride), 0);
  EXPECT_EQ(stride, 3);
  std::string cards = Path("N_Q7Inf");
  _CARD_INFO read[2];
  _CARD_STATUS readStatus[2];
  EXPECT_EQ(Mgr().GetExtCardInfo(&cards[0], read, readStatus), 2);
  EXPECT_STREQ(read[1].cardId, "CARD-A");
  EXPECT_EQ(readStatus[1].rtFree, 77);
  EXPECT_EQ(hostsim::SimLog::CountContaining("refused"), 0);
}

// Every way a completion file can fail its seal: RespCmd marks nothing,
// returns -1 and names the file and the cause.
TEST_F(SealTest, MasterRefusesAnswersWithoutAValidSeal) {
  SendAndTakeIn();
  CLinkIF link;
  ASSERT_EQ(link.SetResp(LK_CMD_FMT, -1, 0xFFFFFFFF), 0);
  const std::string good = ReadFile(Path("Cmd_Fmt.cmp"));
  const std::string first = good.substr(0, good.find('\n'));
  const std::string seq = Sequence(good);

  std::string changedSeq = good;
  changedSeq[first.find(seq) + seq.size() - 1] ^= 1;
  std::string lowerCheck = good;
  for (size_t i = first.size() - 8; i < first.size(); ++i) lowerCheck[i] = static_cast<char>(tolower(lowerCheck[i]));
  // The check word's eight digits kept, its "0x" or its length changed: a
  // reader that skipped the prefix or took any length would find the check
  // right.
  const size_t checkAt = first.size() - 10;
  std::string checkWithout0x = good;
  checkWithout0x[checkAt] = '1';
  std::string checkWith0y = good;
  checkWith0y[checkAt + 1] = 'y';
  std::string checkPadded = good;
  checkPadded.insert(checkAt + 2, "0");
  std::string checkShort = good;
  checkShort.erase(checkAt + 2, 1);

  struct Case {
    const char* what;
    std::string content;
    const char* cause;
  } const cases[] = {
      {"unsealed peer", "[CMD] Cmd_Fmt\n[RESP] -1\n", "unsealed peer"},
      {"failure read as success", first + "\n[RESP] 0\n", "check failed"},
      {"cut short", good.substr(0, good.size() - 3), "check failed"},
      {"a byte added", good + "\n", "check failed"},
      {"sequence changed", changedSeq, "check failed"},
      {"check in lower case", lowerCheck == good ? "x" : lowerCheck, "no seal"},
      {"check without its 0x", checkWithout0x, "no seal"},
      {"check with 0y", checkWith0y, "no seal"},
      {"check of nine digits, a leading zero added", checkPadded, "no seal"},
      {"check of seven digits", checkShort, "no seal"},
      {"seal word lost", "[CMD] Cmd_Fmt " + seq + "\n[RESP] -1\n", "no seal"},
      {"first line cut", good.substr(0, 12), "no seal"},
      {"empty", "", "no seal"},
      {"a tab for a blank", "[CMD]\tCmd_Fmt" + good.substr(13), "no seal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("Cmd_Fmt.cmp"), c.content);
    hostsim::SimLog::Clear();
    LinkQueue got;
    EXPECT_EQ(TakeAnswer(Path("Cmd_Fmt.cmp"), got), -1);
    EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]RespCmd " + Path("Cmd_Fmt.cmp") + " refused: " + c.cause), 1);
  }
  // Nothing was marked: the wait goes on and the intact answer still lands.
  WriteFile(Path("Cmd_Fmt.cmp"), good);
  ExpectAnswerEndsTheWait(-1);
}

// The hazard without any damage: the master gave up on a command, sent the
// next of its type, and the first one's answer comes late.
TEST_F(SealTest, LateAnswerOfACancelledCommandIsNotTakenForTheNext) {
  SendAndTakeIn();
  CLinkIF link;
  ASSERT_EQ(link.SetResp(LK_CMD_FMT, 0, 0xFFFFFFFF), 0);
  const std::string late = ReadFile(Path("Cmd_Fmt.cmp"));

  BecomeMaster3D();
  LinkQueue cancel = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().DeleteCmdQueue(cancel), 0);
  SendAndTakeIn();
  ASSERT_EQ(link.SetResp(LK_CMD_FMT, -1, 0xFFFFFFFF), 0);
  const std::string current = ReadFile(Path("Cmd_Fmt.cmp"));

  WriteFile(Path("Cmd_Fmt.cmp"), late);
  LinkQueue got;
  EXPECT_EQ(TakeAnswer(Path("Cmd_Fmt.cmp"), got), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining("refused: stale answer (sequence " + Sequence(late) +
                                             ", awaited " + Sequence(current) + ")"),
            1);
  // The text readers of an answer refuse it alike.
  unsigned long total = 0, position = 0;
  EXPECT_EQ(CLinkUtil().GetSeekInfoResp(Path("Cmd_Fmt.cmp").c_str(), total, position), -1);

  WriteFile(Path("Cmd_Fmt.cmp"), current);
  ExpectAnswerEndsTheWait(-1);  // the failure, not the late success
}

TEST_F(SealTest, CommandFileIsNoAnswerAndAnAnswerToNothingIsStale) {
  SendAndTakeIn();
  // The master's own command file carries the awaited sequence, but it was
  // sealed as a command file.
  LinkQueue got;
  EXPECT_EQ(TakeAnswer(Path("Cmd_Fmt"), got), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining(Path("Cmd_Fmt") + " refused: check failed"), 1);

  // A slave answering a type it never took in answers no command.
  BecomeSlave3D();
  CLinkIF link;
  ASSERT_EQ(link.SetResp(LK_CMD_CHKSUM, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(Sequence(ReadFile(Path("Cmd_ChkSum.cmp"))), "0");
  EXPECT_EQ(TakeAnswer(Path("Cmd_ChkSum.cmp"), got), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining("refused: stale answer (sequence 0, awaited none)"), 1);
}

TEST_F(SealTest, SlaveRefusesAnOlderCommandThanOneItTookIn) {
  BecomeMaster3D();
  LinkQueue q = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(q, "[PARAM] 1"), 0);
  const std::string older = ReadFile(Path("Cmd_Fmt"));
  ASSERT_EQ(Mgr().DeleteCmdQueue(q), 0);
  ASSERT_EQ(Mgr().SetCmdQueue(q, "[PARAM] 2"), 0);

  BecomeSlave3D();
  std::string path = Path("Cmd_Fmt");
  LinkQueue request = Queue(LK_CMD_NONE);
  ASSERT_EQ(Mgr().RequestCmd(&path[0], request), 0);
  ASSERT_EQ(Mgr().RequestCmd(&path[0], request), 0);  // a copy of the same file is taken
  WriteFile(path, older);
  EXPECT_EQ(Mgr().RequestCmd(&path[0], request), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining(path + " refused: stale command"), 1);
  // A master built without the seal: refused with a message that says so.
  WriteFile(path, "[CMD] Cmd_Fmt\n[PARAM] 1\n");
  EXPECT_EQ(Mgr().RequestCmd(&path[0], request), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining(
                path + " refused: unsealed peer (the seal is on here: switch it on on both cameras)"),
            1);
}

TEST_F(SealTest, AnOlderNotificationNeverOverwritesANewerOne) {
  BecomeMaster3D();
  CLinkUtil util;
  ASSERT_EQ(util.SetStrideTypeOfMaster(1), 0);
  const std::string older = ReadFile(Path("N_StrideType"));
  ASSERT_EQ(util.SetStrideTypeOfMaster(2), 0);
  const std::string newer = ReadFile(Path("N_StrideType"));

  BecomeSlave3D();
  int stride = -1;
  ASSERT_EQ(util.GetStrideTypeOfMaster(stride), 0);
  EXPECT_EQ(stride, 2);
  WriteFile(Path("N_StrideType"), older);
  stride = -1;
  EXPECT_EQ(util.GetStrideTypeOfMaster(stride), -1);
  EXPECT_EQ(stride, -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining(Path("N_StrideType") + " refused: stale notification"), 1);
  WriteFile(Path("N_StrideType"), newer);  // read again: the same one stands
  EXPECT_EQ(util.GetStrideTypeOfMaster(stride), 0);
  EXPECT_EQ(stride, 2);
}

// The slave's card completion files come unasked, so they follow the
// notification rule: newest wins, whichever command the master last sent.
TEST_F(SealTest, CardAnswersFollowTheNotificationRule) {
  BecomeSlave3D();
  _CARD_INFO info;
  _CARD_STATUS status;
  memset(&info, 0, sizeof info);
  memset(&status, 0, sizeof status);
  strcpy(info.cardId, "CARD-A");
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(0, info, status), 0);
  const std::string older = ReadFile(Path("Cmd_Q7Inf.cmp"));
  strcpy(info.cardId, "CARD-B");
  ASSERT_EQ(Mgr().ChangeSlaveCardInfo(0, info, status), 0);
  const std::string newer = ReadFile(Path("Cmd_Q7Inf.cmp"));
  EXPECT_LT(strtoull(Sequence(older).c_str(), nullptr, 10), strtoull(Sequence(newer).c_str(), nullptr, 10));

  BecomeMaster3D();
  std::string path = Path("Cmd_Q7Inf.cmp");
  _CARD_INFO read[2];
  _CARD_STATUS readStatus[2];
  ASSERT_EQ(Mgr().GetExtCardInfo(&path[0], read, readStatus), 1);
  EXPECT_STREQ(read[0].cardId, "CARD-B");
  WriteFile(path, older);
  EXPECT_EQ(Mgr().GetExtCardInfo(&path[0], read, readStatus), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining(path + " refused: stale notification"), 1);
  EXPECT_STREQ(read[0].cardId, "CARD-B");
}

TEST_F(SealTest, ParameterReadersOfTheSlaveCheckTheCommandFile) {
  BecomeMaster3D();
  CLinkUtil util;
  ASSERT_EQ(util.SetMasterSeekPos(3, 4, nullptr), 0);
  std::string path = Path("Cmd_Seek");
  std::string content = ReadFile(path);
  content[content.size() - 2] = content[content.size() - 2] == '9' ? '8' : '9';
  WriteFile(path, content);
  BecomeSlave3D();
  unsigned long first = 0, second = 0;
  EXPECT_EQ(util.GetSlaveSeekPos(first, second, nullptr), -1);
  EXPECT_EQ(hostsim::SimLog::CountContaining(path + " refused: check failed"), 1);
}

// Files sealed as the guide shows them, their checks computed apart from
// the library (the CRC-32 of zlib over the name, the sequence and the body).
TEST_F(SealTest, ReadsFilesSealedAsTheGuideShows) {
  BecomeSlave3D();
  std::string path = Path("Cmd_Del");
  WriteFile(path, "[CMD] Cmd_Del 1797150689383478 0x7428A53F\n[PARAM] 1 R003 900 1\n");
  LinkQueue request = Queue(LK_CMD_NONE);
  EXPECT_EQ(Mgr().RequestCmd(&path[0], request), 0);
  EXPECT_EQ(request.type, LK_CMD_DEL);
  WriteFile(Path("N_StrideType"), "[CMD] N_StrideType 1797150689806279 0x89ADE3F6\n[PARAM] 2\n");
  int stride = -1;
  EXPECT_EQ(CLinkUtil().GetStrideTypeOfMaster(stride), 0);
  EXPECT_EQ(stride, 2);
  // Its answer carries the command's sequence; the check covers ".cmp".
  CLinkIF link;
  ASSERT_EQ(link.SetResp(LK_CMD_DEL, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(ReadFile(Path("Cmd_Del.cmp")), "[CMD] Cmd_Del 1797150689383478 0x023D28FB\n[RESP] 0\n");
}

// A restarted camera starts its sequences from the clock, above every one it
// gave before.
TEST_F(SealTest, SequencesDoNotRepeatAcrossARestart) {
  BecomeMaster3D();
  CLinkUtil util;
  ASSERT_EQ(util.SetStrideTypeOfMaster(1), 0);
  ASSERT_EQ(util.SetStrideTypeOfMaster(1), 0);
  unsigned long long before = strtoull(Sequence(ReadFile(Path("N_StrideType"))).c_str(), nullptr, 10);
  camlink::ForgetSeal();
  BecomeMaster3D();
  ASSERT_EQ(util.SetStrideTypeOfMaster(1), 0);
  EXPECT_GT(strtoull(Sequence(ReadFile(Path("N_StrideType"))).c_str(), nullptr, 10), before);
}

}  // namespace
}  // namespace camlink_test
