// Command names, types and the two path rules.

#include <gtest/gtest.h>

#include "support/link_test.h"

namespace camlink_test {
namespace {

class NamesTest : public LinkTest {};

TEST_F(NamesTest, EveryTypeHasItsNameCommandFileAndCompletionFile) {
  // Each name's index is its type's value, 0 to 20, so the table's order must follow LK_CMD_TYPE.
  const char* const names[] = {
      "none",         "Cmd_PL",         "Cmd_Fmt",    "Cmd_Del",     "Cmd_Svg",
      "Cmd_Seek",     "Cmd_ShotInf",    "Cmd_ChkClip", "Cmd_Q7Inf",  "Cmd_Q7Stat",
      "Cmd_ChkSum",   "Cmd_ServiceLog", "N_Q7Inf",    "N_Q7Stat",    "N_RecInfo",
      "N_StrideType", "N_PBStat",       "N_ShotUmid", "N_BESetting", "N_SlaveUp",
      "N_ReqQ7Stat",
  };
  // 21 is the table's size; each type is checked both ways (type to name and name to type) and for
  // its command and completion paths under Dir().
  for (int type = 0; type < 21; ++type) {
    LinkQueue q = Queue(static_cast<LK_CMD_TYPE>(type));
    std::string name = names[type];
    EXPECT_EQ(Mgr().GetCmdName(q), name);
    EXPECT_EQ(Mgr().GetCmdType(name), type);
    EXPECT_EQ(Mgr().GetCmdFilePath(q), Dir() + "/" + name);
    EXPECT_EQ(Mgr().GetRespCmdFilePath(q), Dir() + "/" + name + ".cmp");
  }
}

TEST_F(NamesTest, TypesOutsideTheTableHaveNoNameAndNoPath) {
  // 21 is one past the last type; -1 and 1000 lie further out. Each yields empty strings rather
  // than a path.
  for (int type : {21, -1, 1000}) {
    LinkQueue q = Queue(static_cast<LK_CMD_TYPE>(type));
    EXPECT_EQ(Mgr().GetCmdName(q), "") << type;
    EXPECT_EQ(Mgr().GetCmdFilePath(q), "") << type;
    EXPECT_EQ(Mgr().GetRespCmdFilePath(q), "") << type;
  }
}

TEST_F(NamesTest, NamesMatchOnlyExactly) {
  // GetCmdType answers 0 for any name without an exact match (case, suffix, prefix, empty), and
  // "none" itself also gives 0.
  const struct {
    const char* name;
    int type;
  } cases[] = {{"Cmd_Seek", 5}, {"cmd_seek", 0}, {"Cmd_Seek.cmp", 0}, {"Cmd_See", 0},
               {"", 0},         {"none", 0},     {"N_ReqQ7Stat", 20}};
  for (const auto& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(Mgr().GetCmdType(name), c.type) << c.name;
  }
}

TEST_F(NamesTest, DefaultDirectoryIsVarTmp) {
  // Without LK_FILE_DIR, every path falls under /var/tmp.
  unsetenv("LK_FILE_DIR");
  LinkQueue q = Queue(LK_NOTIFY_REQQ7STAT);
  EXPECT_EQ(Mgr().GetCmdFilePath(q), "/var/tmp/N_ReqQ7Stat");
  // Only the queue's type picks the file name.
  q.type = LK_CMD_NONE;
  EXPECT_EQ(Mgr().GetRespCmdFilePath(q), "/var/tmp/none.cmp");
  setenv("LK_FILE_DIR", "/some/dir/", 1);  // a trailing slash is not doubled
  q.type = LK_CMD_FMT;
  EXPECT_EQ(Mgr().GetCmdFilePath(q), "/some/dir/Cmd_Fmt");
}

}  // namespace
}  // namespace camlink_test
