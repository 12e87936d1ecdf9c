// Single-value notifications: each writer and reader pair, the two message
// families and the differences between the strict and the lenient readers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "support/full_disk.h"
#include "support/invalid_line.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class ScalarParamsTest : public LinkTest {};

TEST_F(ScalarParamsTest, GenericNumberRoundTripsUnderAnyType) {
  struct Case {
    LK_CMD_TYPE type;
    const char* file;
    unsigned long value;
  } cases[] = {
      {LK_NOTIFY_PBSTAT, "N_PBStat", 0},
      {LK_NOTIFY_SLAVEUP, "N_SlaveUp", 1},
      {LK_NOTIFY_REQQ7STAT, "N_ReqQ7Stat", 4294967295UL},
      {LK_CMD_FMT, "Cmd_Fmt", 123456},
  };
  for (const Case& c : cases) {
    // Each type has its own file, named after it; the largest 32-bit unsigned value survives the
    // text round trip, and a command type works as well as a notification.
    ASSERT_EQ(Mgr().SetParamULong(c.type, c.value), 0) << c.file;
    EXPECT_EQ(ReadFile(Path(c.file)), std::string("[CMD] ") + c.file + "\n[PARAM] " +
                                          std::to_string(c.value) + "\n");
    // The output starts at 77, so matching the written value proves the reader stored it.
    unsigned long read = 77;
    EXPECT_EQ(Mgr().GetParamULong(c.type, read), 0) << c.file;
    EXPECT_EQ(read, c.value) << c.file;
  }
}

TEST_F(ScalarParamsTest, StrideTypeRoundTrips) {
  ASSERT_EQ(Mgr().SetStrideTypeOfMaster(2), 0);
  EXPECT_EQ(ReadFile(Path("N_StrideType")), "[CMD] N_StrideType\n[PARAM] 2\n");
  int stride = 0;
  EXPECT_EQ(Mgr().GetStrideTypeOfMaster(stride), 0);
  EXPECT_EQ(stride, 2);
  // A negative stride is written and read back as it stands.
  ASSERT_EQ(Mgr().SetStrideTypeOfMaster(-7), 0);
  EXPECT_EQ(Mgr().GetStrideTypeOfMaster(stride), 0);
  EXPECT_EQ(stride, -7);
}

TEST_F(ScalarParamsTest, ShotIdentifierRoundTripsWithItsNumber) {
  // The identifier and the number share one "[PARAM]" line, separated by a blank.
  ASSERT_EQ(Mgr().SetShotUmidForSlave("060A2B340101", -4), 0);
  EXPECT_EQ(ReadFile(Path("N_ShotUmid")), "[CMD] N_ShotUmid\n[PARAM] 060A2B340101 -4\n");
  std::string umid;
  int number = 0;
  EXPECT_EQ(Mgr().GetShotUmidForSlave(umid, number), 0);
  EXPECT_EQ(umid, "060A2B340101");
  EXPECT_EQ(number, -4);
}

TEST_F(ScalarParamsTest, RecordingInformationRoundTripsItsTwoTexts) {
  ASSERT_EQ(Mgr().SetMasterRecInfo("A001", "C0042"), 0);
  EXPECT_EQ(ReadFile(Path("N_RecInfo")), "[CMD] N_RecInfo\n[PARAM] A001 C0042\n");
  std::string first;
  std::string second;
  EXPECT_EQ(Mgr().GetMasterRecInfo(first, second), 0);
  EXPECT_EQ(first, "A001");
  EXPECT_EQ(second, "C0042");
}

// The same file read by the strict generic reader and by the lenient stride
// reader.
TEST_F(ScalarParamsTest, StrictAndLenientReadersDiffer) {
  struct Case {
    const char* what;
    std::string param;  // what follows the "[CMD]" line
    int strictResult;
    unsigned long strictValue;
    std::string invalidLine;  // the strict reader's warning, when not empty
    int lenientResult;
    int lenientValue;
  } cases[] = {
      {"an empty line before the value", "\n[PARAM] 3\n", -1, 77, "", 0, 3},
      {"a value that is not a number", "[PARAM] abc\n", -1, 77, "[PARAM] abc", 0, 55},
      {"another tag first", "[PARAM2] 4\n[PARAM] 5\n", 0, 5, "", 0, 5},
      {"another tag only", "[PARAM2] 4\n", -1, 77, "", -1, 55},
      {"a tag alone, then the value", "[PARAM]\n[PARAM] 6\n", 0, 6, "[PARAM]", 0, 55},
      {"no value line", "", -1, 77, "", -1, 55},
      {"the tag anywhere in the line", "x [PARAM] 8\n", -1, 77, "x [PARAM] 8", 0, 55},
  };
  // Both readers see the same file. For example, "[PARAM] abc" makes the strict reader fail with
  // that line as its warning. The lenient reader still returns 0 and keeps 55. An empty line
  // before the value fails only the strict reader.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case so the warning check and the zero count below see only this case's lines.
    hostsim::SimLog::Clear();
    const std::string content = "[CMD] N_StrideType\n" + c.param;
    WriteFile(Path("N_StrideType"), content);
    unsigned long strict = 77;
    EXPECT_EQ(Mgr().GetParamULong(LK_NOTIFY_STRIDETYPE, strict), c.strictResult);
    EXPECT_EQ(strict, c.strictValue);
    ExpectInvalidLineWarning("GetParamULong", c.invalidLine);
    int lenient = 55;
    EXPECT_EQ(Mgr().GetStrideTypeOfMaster(lenient), c.lenientResult);
    EXPECT_EQ(lenient, c.lenientValue);
    // In no case does the lenient reader log anything under its own name.
    EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]GetStrideTypeOfMaster"), 0);
  }
}

TEST_F(ScalarParamsTest, LenientReadersKeepOutputsWhoseWordsAreMissing) {
  // With a single word on the line, only the first output is replaced; the missing second keeps
  // "old2", and the call still succeeds.
  WriteFile(Path("N_RecInfo"), "[CMD] N_RecInfo\n[PARAM] A001\n");
  std::string first = "old1";
  std::string second = "old2";
  EXPECT_EQ(Mgr().GetMasterRecInfo(first, second), 0);
  EXPECT_EQ(first, "A001");
  EXPECT_EQ(second, "old2");

  // In the same way, the number keeps 12 when only the identifier is present.
  WriteFile(Path("N_ShotUmid"), "[CMD] N_ShotUmid\n[PARAM] 060A\n");
  std::string umid = "old";
  int number = 12;
  EXPECT_EQ(Mgr().GetShotUmidForSlave(umid, number), 0);
  EXPECT_EQ(umid, "060A");
  EXPECT_EQ(number, 12);
}

// Each operation, its file and its message family.
struct Operation {
  const char* function;
  const char* file;
  std::function<int(CLinkUtil&)> call;
  // Only SetParamULong and GetParamULong use this family; the others log "open error" and "Write
  // Error".
  bool errFamily;  // "%s open err" / "Write Err" rather than "... error"
};

// Every writer has its own file, so one loop's directories or leftovers never meet another's.
std::vector<Operation> Writers() {
  return {
      {"SetParamULong", "N_PBStat",
       [](CLinkUtil& u) { return u.SetParamULong(LK_NOTIFY_PBSTAT, 1); }, true},
      {"SetStrideTypeOfMaster", "N_StrideType",
       [](CLinkUtil& u) { return u.SetStrideTypeOfMaster(1); }, false},
      {"SetShotUmidForSlave", "N_ShotUmid",
       [](CLinkUtil& u) { return u.SetShotUmidForSlave("id", 1); }, false},
      {"SetMasterRecInfo", "N_RecInfo", [](CLinkUtil& u) { return u.SetMasterRecInfo("a", "b"); },
       false},
  };
}

std::vector<Operation> Readers() {
  return {
      {"GetParamULong", "N_PBStat",
       [](CLinkUtil& u) {
         // The values read are thrown away; the tests look only at the result and the log.
         unsigned long v = 0;
         return u.GetParamULong(LK_NOTIFY_PBSTAT, v);
       },
       true},
      {"GetStrideTypeOfMaster", "N_StrideType",
       [](CLinkUtil& u) {
         int v = 0;
         return u.GetStrideTypeOfMaster(v);
       },
       false},
      {"GetShotUmidForSlave", "N_ShotUmid",
       [](CLinkUtil& u) {
         std::string s;
         int v = 0;
         return u.GetShotUmidForSlave(s, v);
       },
       false},
      {"GetMasterRecInfo", "N_RecInfo",
       [](CLinkUtil& u) {
         std::string a, b;
         return u.GetMasterRecInfo(a, b);
       },
       false},
  };
}

TEST_F(ScalarParamsTest, AReaderBeforeItsFileArrivedFailsWithItsFamilysMessage) {
  for (const Operation& op : Readers()) {
    EXPECT_EQ(op.call(Mgr()), -1) << op.function;
    // Each message is the file's path followed by the family's suffix.
    const std::string message = Path(op.file) + (op.errFamily ? " open err" : " open error");
    EXPECT_EQ(LogCount(hostsim::kError, op.function, message), 1) << op.function;
    // A failed reader creates no file.
    EXPECT_FALSE(FileExists(Path(op.file))) << op.function;
  }
}

TEST_F(ScalarParamsTest, AWriterThatCannotOpenItsFileFailsWithItsFamilysMessage) {
  for (const Operation& op : Writers()) {
    // The directory stays for the rest of the test; each writer's file differs, so the next mkdir
    // does not collide.
    ASSERT_EQ(mkdir(Path(op.file).c_str(), 0755), 0);
    EXPECT_EQ(op.call(Mgr()), -1) << op.function;
    const std::string message = Path(op.file) + (op.errFamily ? " open err" : " open error");
    EXPECT_EQ(LogCount(hostsim::kError, op.function, message), 1) << op.function;
  }
}

// A write that fails without an exception must not pass for a written file.
TEST_F(ScalarParamsTest, AFullDiskFailsEveryWriterWithItsWriteMessage) {
  for (const Operation& op : Writers()) {
    int result = 0;
    {
      FullDisk full(4);
      result = op.call(Mgr());
    }
    EXPECT_EQ(result, -1) << op.function;
    // A write that fails must still be reported, with one error line in the writer's family.
    EXPECT_EQ(LogCount(hostsim::kError, op.function, op.errFamily ? "Write Err" : "Write Error"),
              1)
        << op.function;
  }
}

TEST_F(ScalarParamsTest, AnInvalidTypeNamesNoFile) {
  // A type value with no file makes both calls fail; the reader leaves its output at 3.
  EXPECT_EQ(Mgr().SetParamULong(static_cast<LK_CMD_TYPE>(21), 1), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetParamULong", " open err"), 1);
  unsigned long value = 3;
  EXPECT_EQ(Mgr().GetParamULong(static_cast<LK_CMD_TYPE>(-1), value), -1);
  EXPECT_EQ(value, 3UL);
}

}  // namespace
}  // namespace camlink_test
