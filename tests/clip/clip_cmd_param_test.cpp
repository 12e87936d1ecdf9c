// The parameters of the delete and salvage commands: written on the master,
// read back on the slave.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "camlink/link_mgr.h"
#include "clip/slave_library.h"
#include "support/full_disk.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::Op;
// Pairs of (slot, clip name). When written, the slot is the master's card number: 2 and 3 become
// the slave's 0 and 1 in the file.
typedef std::vector<std::pair<unsigned long, std::string>> SalvageList;

class ClipCmdParamTest : public LinkTest {
 protected:
  // The delete and salvage file methods are reached through the manager's CLinkUtil base.
  CLinkUtil& Util() { return Mgr(); }

  int ReadDelete(const std::string& file) {
    WriteFile(Path("Cmd_Del"), file);
    // Preset to 99 so a case can show whether the call wrote the parameter at all.
    m_param = static_cast<LK_CMD_PARAM_TYPE>(99);
    return Util().GetSlaveDelClip(m_lib.roots, m_found, m_param);
  }
  int ReadSalvage(const std::string& file) {
    WriteFile(Path("Cmd_Svg"), file);
    // A stale entry, value 99 and parameter 99 let the cases see what the call replaces. The stale
    // entry is gone even when nothing is read.
    m_salvage.assign(1, SalvageList::value_type(9, "stale"));
    m_value = 99;
    m_param = static_cast<LK_CMD_PARAM_TYPE>(99);
    return Util().GetSlaveSalvageClip(m_salvage, m_value, m_param);
  }

  SlaveLibrary m_lib;
  hostsim::SimClip& m_clip = m_lib.card1.AddClip("R003", 900);
  CClip m_found;
  LK_CMD_PARAM_TYPE m_param = LK_CMD_PARAM_0;
  SalvageList m_salvage;
  unsigned long m_value = 0;
};

TEST_F(ClipCmdParamTest, DeleteFileDescribesTheClipInTheSlavesNumbering) {
  // The master's card 3 appears as slot 1 in the written file.
  hostsim::SimCard masterView(3);  // the slave's second card seen from the master
  CClip clip;
  ASSERT_EQ(masterView.AddClip("R003", 900).GetClip(clip), 0);
  EXPECT_EQ(Util().SetDelClip(&clip, LK_CMD_PARAM_2), 0);
  // Delete line fields: slot, name, duration, parameter.
  EXPECT_EQ(ReadFile(Path("Cmd_Del")), "[CMD] Cmd_Del\n[PARAM] 1 R003 900 2\n");

  // The slave resolves slot 1 to its second card and finds the same clip body that was added
  // there.
  EXPECT_EQ(Util().GetSlaveDelClip(m_lib.roots, m_found, m_param), 0);
  EXPECT_EQ(hostsim::BodyOf(m_found).get(), &m_clip);
  EXPECT_EQ(m_param, LK_CMD_PARAM_2);
}

TEST_F(ClipCmdParamTest, DeleteWithoutClipCarriesOnlyTheParameter) {
  EXPECT_EQ(Util().SetDelClip(nullptr, LK_CMD_PARAM_1), 0);
  // Without a clip the line names slot 2 and "none". The slave finds no clip but still reads the
  // parameter.
  EXPECT_EQ(ReadFile(Path("Cmd_Del")), "[CMD] Cmd_Del\n[PARAM] 2 none 0 1\n");
  EXPECT_EQ(Util().GetSlaveDelClip(m_lib.roots, m_found, m_param), -1);
  EXPECT_EQ(m_param, LK_CMD_PARAM_1);
  EXPECT_EQ(hostsim::BodyOf(m_found), nullptr);
  m_param = LK_CMD_PARAM_0;
  EXPECT_EQ(Util().GetSlaveClipCmdParam(LK_CMD_DEL, m_param), 0);
  EXPECT_EQ(m_param, LK_CMD_PARAM_1);
}

// A clip on the master's card whose slot cannot be read must not send the
// slave to its card 0, where a clip of the same name and length would be
// deleted in its place.
TEST_F(ClipCmdParamTest, DeleteOfAClipWithoutASlotNamesNoSlaveCard) {
  hostsim::SimCard masterView(3);
  hostsim::SimClip& onMaster = masterView.AddClip("TWIN", 400);
  m_lib.card0.AddClip("TWIN", 400);
  onMaster.Fail(Op::kSlotNumber);
  CClip clip;
  ASSERT_EQ(onMaster.GetClip(clip), 0);
  EXPECT_EQ(Util().SetDelClip(&clip, LK_CMD_PARAM_0), 0);
  // A slot that cannot be read is written as slot 2, the same as no clip, so the slave's card 0
  // twin is left alone.
  EXPECT_EQ(ReadFile(Path("Cmd_Del")), "[CMD] Cmd_Del\n[PARAM] 2 TWIN 400 0\n");
  EXPECT_EQ(Util().GetSlaveDelClip(m_lib.roots, m_found, m_param), -1);
  EXPECT_EQ(hostsim::BodyOf(m_found), nullptr);
}

TEST_F(ClipCmdParamTest, SlaveTakesTheFirstUsableDeleteLine) {
  struct Case {
    const char* what;
    const char* file;
    int result;
    int param;             // as left by the call
    const char* message;   // logged once, or null
  };
  // A parameter above 3 is passed over but still left in the output (4). Negative values are
  // accepted. Lines with other tags, and slot 2 lines, are passed over. Malformed lines are logged
  // and passed over, and a malformed last line leaves 0. An empty line ends reading before any
  // later line, so 99 stays. A line found but not matching gives -1.
  const Case cases[] = {
      {"clip with its duration", "[CMD] Cmd_Del\n[PARAM] 1 R003 900 3\n", 0, 3, nullptr},
      {"negative parameter", "[PARAM] 1 R003 900 -1\n", 0, -1, nullptr},
      {"duration one unit longer", "[CMD] Cmd_Del\n[PARAM] 1 R003 901 0\n", -1, 0,
       "[LK]SearchClip Unmatch Duration (1:R003) (dur:901 <> 900)"},
      {"clip on the other card", "[PARAM] 0 R003 900 0\n", -1, 0,
       "[LK]SearchClip Not Found (0:R003)"},
      {"parameter above 3 is passed over", "[PARAM] 1 R003 900 4\n", -1, 4, nullptr},
      {"passed-over lines before the usable one",
       "[PARAM] 1 R003 900 4\n[OTHER] 1 R003 900 0\n[PARAM] 2 R003 900 0\n"
       "[PARAM] 1 R003 900 2\n",
       0, 2, nullptr},
      {"malformed line is logged and passed over",
       "[PARAM] 1 R003 x 2\n[PARAM] 1 R003 900 1\n", 0, 1,
       "[LK]GetSlaveDelClip Invalid line([PARAM] 1 R003 x 2)"},
      {"malformed last line leaves a zero parameter", "[PARAM] 1 R003 900 4\n[PARAM] 1\n", -1, 0,
       "[LK]GetSlaveDelClip Invalid line([PARAM] 1)"},
      {"lines after an empty line are not read", "[CMD] Cmd_Del\n\n[PARAM] 1 R003 900 1\n", -1,
       99, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    EXPECT_EQ(ReadDelete(c.file), c.result);
    EXPECT_EQ(m_param, c.param);
    if (c.message != nullptr) {
      EXPECT_EQ(hostsim::SimLog::CountContaining(c.message), 1);
    }
  }
}

TEST_F(ClipCmdParamTest, DeleteNeedsTheCardRoots) {
  WriteFile(Path("Cmd_Del"), "[CMD] Cmd_Del\n[PARAM] 1 R003 900 1\n");
  // A null root array, or a missing second root, fails with -1 without logging. The parameter is
  // still read from the file.
  EXPECT_EQ(Util().GetSlaveDelClip(nullptr, m_found, m_param), -1);
  q7_middle_clip_manager::CRoot* firstOnly[2] = {&m_lib.card0, nullptr};
  EXPECT_EQ(Util().GetSlaveDelClip(firstOnly, m_found, m_param), -1);
  EXPECT_EQ(m_param, LK_CMD_PARAM_1);
  EXPECT_TRUE(hostsim::SimLog::Lines().empty());
}

TEST_F(ClipCmdParamTest, ParameterAloneIsReadFromADeleteLayout) {
  struct Case {
    const char* what;
    LK_CMD_TYPE type;
    const char* file;
    int result;
    int param;
  };
  // The file is read with the delete layout: slot, name, duration, parameter. No clip is looked
  // up, so any slot and name pass. In a salvage line the third field is the name, so it parses
  // only when that name is numeric, as "123" is.
  const Case cases[] = {
      {"delete line", LK_CMD_DEL, "[CMD] Cmd_Del\n[PARAM] 1 R003 900 3\n", 0, 3},
      {"any slot and name", LK_CMD_DEL, "[PARAM] 7 none 0 -2\n", 0, -2},
      {"parameter above 3", LK_CMD_DEL, "[PARAM] 1 R003 900 4\n", -1, 99},
      {"other tag", LK_CMD_DEL, "[PARAM2] 1 R003 900 1\n", -1, 99},
      {"after an empty line", LK_CMD_DEL, "\n[PARAM] 1 R003 900 1\n", -1, 99},
      {"salvage layout", LK_CMD_SVG, "[CMD] Cmd_Svg\n[PARAM] 7 1 R003 2\n", -1, 99},
      {"salvage layout with a numeric name", LK_CMD_SVG, "[PARAM] 7 1 123 2\n", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    WriteFile(Path(c.type == LK_CMD_DEL ? "Cmd_Del" : "Cmd_Svg"), c.file);
    m_param = static_cast<LK_CMD_PARAM_TYPE>(99);
    EXPECT_EQ(Util().GetSlaveClipCmdParam(c.type, m_param), c.result);
    EXPECT_EQ(m_param, c.param);
  }
  // A name where a number is expected makes the salvage line malformed.
  hostsim::SimLog::Clear();
  WriteFile(Path("Cmd_Svg"), "[PARAM] 7 1 R003 2\n");
  EXPECT_EQ(Util().GetSlaveClipCmdParam(LK_CMD_SVG, m_param), -1);
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetSlaveClipCmdParam", "Invalid line([PARAM] 7 1 R003 2)"),
            1);
}

TEST_F(ClipCmdParamTest, SalvageFileCarriesAtMostTwoClips) {
  struct Case {
    const char* what;
    bool null;
    SalvageList clips;
    const char* file;
  };
  // A null or empty list writes one line: slot 0, name "none". The first clip goes on [PARAM] and
  // the second on [PARAM2]. A third clip is not written. The value 77 comes first on each line and
  // the parameter last.
  const Case cases[] = {
      {"no list", true, {}, "[CMD] Cmd_Svg\n[PARAM] 77 0 none 2\n"},
      {"empty list", false, {}, "[CMD] Cmd_Svg\n[PARAM] 77 0 none 2\n"},
      {"one clip on the slave's second card", false, {{3, "R003"}},
       "[CMD] Cmd_Svg\n[PARAM] 77 1 R003 2\n"},
      {"three clips", false, {{2, "R001"}, {3, "R003"}, {2, "R009"}},
       "[CMD] Cmd_Svg\n[PARAM] 77 0 R001 2\n[PARAM2] 77 1 R003 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    SalvageList clips = c.clips;
    EXPECT_EQ(Util().SetSalvageClip(c.null ? nullptr : &clips, 77, LK_CMD_PARAM_2), 0);
    EXPECT_EQ(ReadFile(Path("Cmd_Svg")), c.file);
    // The trace records the result code, 0 here.
    EXPECT_EQ(LogCount(hostsim::kTrace, "SetSalvageClip", "SetSalvageClip(0)"), 1);
  }
}

TEST_F(ClipCmdParamTest, SlaveReadsTheSalvageClipsValueAndParameter) {
  struct Case {
    const char* what;
    const char* file;
    int result;
    SalvageList clips;
    unsigned long value;
    int param;
    const char* message;  // the final error, or null
  };
  // [PARAM] sets the first entry together with the value and parameter. [PARAM2] appends an entry
  // and sets neither. If [PARAM2] comes first, a placeholder (0, "none") fills entry 0. The result
  // is -1 unless there are one or two entries and the first is not named "none". Unlike delete, a
  // parameter above 3 (9) is taken unchecked.
  const Case cases[] = {
      {"two clips", "[CMD] Cmd_Svg\n[PARAM] 77 0 R001 2\n[PARAM2] 77 1 R003 2\n", 0,
       {{0, "R001"}, {1, "R003"}}, 77, 2, nullptr},
      {"one clip, parameter read unchecked", "[PARAM] 5 1 R003 9\n", 0, {{1, "R003"}}, 5, 9,
       nullptr},
      {"no clip listed", "[CMD] Cmd_Svg\n[PARAM] 77 0 none 2\n", -1, {{0, "none"}}, 77, 2,
       "GetSlaveSalvageClip vInfo.size(1) vInfo[0].second(0)"},
      {"second clip without first", "[PARAM2] 6 1 R003 1\n", -1, {{0, "none"}, {1, "R003"}}, 99,
       99, "GetSlaveSalvageClip vInfo.size(2) vInfo[0].second(0)"},
      {"a later [PARAM] replaces the first clip", "[PARAM] 1 0 A 0\n[PARAM2] 1 1 B 0\n"
       "[PARAM] 2 1 C 1\n", 0, {{1, "C"}, {1, "B"}}, 2, 1, nullptr},
      {"three clips", "[PARAM] 1 0 A 0\n[PARAM2] 1 1 B 0\n[PARAM2] 1 1 C 0\n", -1,
       {{0, "A"}, {1, "B"}, {1, "C"}}, 1, 0, "GetSlaveSalvageClip vInfo.size(3) vInfo[0].second(0)"},
      {"nothing read", "[CMD] Cmd_Svg\n", -1, {}, 99, 99,
       "GetSlaveSalvageClip vInfo.size(0) vInfo[0].second(-1)"},
      {"malformed line is passed over", "[PARAM] 1 0 A\n[PARAM] 3 1 B 1\n", 0, {{1, "B"}}, 3, 1,
       nullptr},
      {"other tags are ignored", "[RESP] 1 0 A 0\n[PARAM] 3 1 B 1\n", 0, {{1, "B"}}, 3, 1, nullptr},
      {"lines after an empty line are not read", "[PARAM] 3 1 B 1\n\n[PARAM2] 3 0 C 1\n", 0,
       {{1, "B"}}, 3, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    EXPECT_EQ(ReadSalvage(c.file), c.result);
    EXPECT_EQ(m_salvage, c.clips);
    EXPECT_EQ(m_value, c.value);
    EXPECT_EQ(m_param, c.param);
    if (c.message != nullptr) {
      EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveSalvageClip", c.message), 1);
    } else {
      EXPECT_EQ(hostsim::SimLog::CountContaining("vInfo"), 0);
    }
  }
}

TEST_F(ClipCmdParamTest, MalformedSalvageLineIsLogged) {
  EXPECT_EQ(ReadSalvage("[PARAM] 1 0 A\n[PARAM] 3 1 B 1\n"), 0);
  // The malformed line is logged as a warning and reading goes on to the next line.
  EXPECT_EQ(LogCount(hostsim::kWarn, "GetSlaveSalvageClip", "Invalid line([PARAM] 1 0 A)"), 1);
}

TEST_F(ClipCmdParamTest, FilesThatCannotBeOpenedAreReported) {
  // Directories where the files should be make every open fail, both for writing and for reading.
  ASSERT_EQ(mkdir(Path("Cmd_Del").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("Cmd_Svg").c_str(), 0755), 0);
  SalvageList clips;
  EXPECT_EQ(Util().SetDelClip(nullptr, LK_CMD_PARAM_0), -1);
  EXPECT_EQ(Util().SetSalvageClip(&clips, 0, LK_CMD_PARAM_0), -1);
  EXPECT_EQ(Util().GetSlaveDelClip(m_lib.roots, m_found, m_param), -1);
  EXPECT_EQ(Util().GetSlaveSalvageClip(clips, m_value, m_param), -1);
  EXPECT_EQ(Util().GetSlaveClipCmdParam(LK_CMD_SVG, m_param), -1);
  const std::string del = Path("Cmd_Del") + " open err";
  const std::string svg = Path("Cmd_Svg") + " open err";
  EXPECT_EQ(LogCount(hostsim::kError, "SetDelClip", del), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetSalvageClip", svg), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveDelClip", del), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveSalvageClip", svg), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "GetSlaveClipCmdParam", svg), 1);
}

TEST_F(ClipCmdParamTest, FailedWritesAreReported) {
  SalvageList clips{{2, "R001"}};
  // Writes to the disk fail while this object exists. Both setters return -1 and log the write
  // error.
  FullDisk disk(10);
  EXPECT_EQ(Util().SetDelClip(nullptr, LK_CMD_PARAM_0), -1);
  EXPECT_EQ(Util().SetSalvageClip(&clips, 1, LK_CMD_PARAM_0), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetDelClip", "Write Err"), 1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetSalvageClip", "Write Err"), 1);
  // The salvage setter traces its failing result as well.
  EXPECT_EQ(LogCount(hostsim::kTrace, "SetSalvageClip", "SetSalvageClip(-1)"), 1);
}

}  // namespace
}  // namespace camlink_test
