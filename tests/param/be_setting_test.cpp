// The recording-settings text and the detection of a changed one.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "camlink/link_util.h"
#include "support/full_disk.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using Words = std::vector<std::string>;

// Writes the settings file as the peer would, header line included, so the reader cases need no
// SetBESetting call.
class BESettingTest : public LinkTest {
 protected:
  void Receive(const std::string& param) {
    WriteFile(Path("N_BESetting"), "[CMD] N_BESetting\n" + param);
  }
};

TEST_F(BESettingTest, WrittenTextIsReadBackOnceAsAChange) {
  std::string setting = "HD,29.97,LOG";
  ASSERT_EQ(Mgr().SetBESetting(setting), 0);
  EXPECT_EQ(ReadFile(Path("N_BESetting")), "[CMD] N_BESetting\n[PARAM] HD,29.97,LOG\n");
  EXPECT_EQ(LogCount(hostsim::kTrace, "SetBESetting", "SetBESetting(0)"), 1);

  // The output starts stale to show the reader replaces it wholly with the comma-separated words.
  Words settings{"stale"};
  EXPECT_TRUE(Mgr().IsChangeBESetting(settings));
  EXPECT_EQ(settings, (Words{"HD", "29.97", "LOG"}));
  // A second read of the unchanged file reports no change and leaves the output alone, so the
  // reader compares against the last text it accepted.
  settings = {"kept"};
  EXPECT_FALSE(Mgr().IsChangeBESetting(settings));
  EXPECT_EQ(settings, Words{"kept"});

  // A different text written afterwards counts as a change again.
  setting = "HD,25,LOG";
  ASSERT_EQ(Mgr().SetBESetting(setting), 0);
  EXPECT_TRUE(Mgr().IsChangeBESetting(settings));
  EXPECT_EQ(settings, (Words{"HD", "25", "LOG"}));
}

TEST_F(BESettingTest, EmptyPiecesBetweenCommasAddNothing) {
  struct Case {
    std::string value;
    Words words;
  } cases[] = {
      {"A,,B", {"A", "B"}},
      {",A,B,", {"A", "B"}},
      {",", {}},
      {"A", {"A"}},
  };
  // Each case holds a new text, so each read counts as a change; "," yields no words at all but
  // still reports one.
  for (const Case& c : cases) {
    Receive("[PARAM] " + c.value + "\n");
    Words settings{"stale"};
    EXPECT_TRUE(Mgr().IsChangeBESetting(settings)) << c.value;
    EXPECT_EQ(settings, c.words) << c.value;
  }
}

TEST_F(BESettingTest, ReaderLineRules) {
  struct Case {
    const char* what;
    std::string param;
    bool changed;
    Words words;
  } cases[] = {
      {"a text with a blank reads up to the blank", "[PARAM] A,B C,D\n", true, {"A", "B"}},
      {"a tag alone is skipped", "[PARAM]\n[PARAM] X,Y\n", true, {"X", "Y"}},
      {"a tag alone and nothing else", "[PARAM]\n", false, {"stale"}},
      {"an empty line ends the file", "\n[PARAM] Z\n", false, {"stale"}},
      {"other tags are passed over", "[OTHER] Q\n[PARAM] R\n", true, {"R"}},
      {"other tags only", "[OTHER] Q\n", false, {"stale"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Receive(c.param);
    Words settings{"stale"};
    EXPECT_EQ(Mgr().IsChangeBESetting(settings), c.changed);
    EXPECT_EQ(settings, c.words);
  }
  // Two warnings come from the two cases that hold a lone "[PARAM]" line.
  EXPECT_EQ(LogCount(hostsim::kWarn, "IsChangeBESetting", "Invalid line([PARAM])"), 2);
}

// A text that was not accepted does not become the current one.
TEST_F(BESettingTest, AFailedReadLeavesTheCurrentSetting) {
  Receive("[PARAM] A,B\n");
  Words settings;
  ASSERT_TRUE(Mgr().IsChangeBESetting(settings));
  // After this failed read the accepted text is still "A,B", so the same text read again is no
  // change.
  Receive("[OTHER] C\n");
  EXPECT_FALSE(Mgr().IsChangeBESetting(settings));
  Receive("[PARAM] A,B\n");
  EXPECT_FALSE(Mgr().IsChangeBESetting(settings));
}

TEST_F(BESettingTest, MissingFileIsNoChange) {
  Words settings{"stale"};
  EXPECT_FALSE(Mgr().IsChangeBESetting(settings));
  // Without a file, the output keeps its old words and one error names the path.
  EXPECT_EQ(settings, Words{"stale"});
  EXPECT_EQ(LogCount(hostsim::kError, "IsChangeBESetting", Path("N_BESetting") + " open err"), 1);
}

TEST_F(BESettingTest, WriterFailures) {
  std::string setting = "A,B";
  {
    // The braces end the FullDisk before the later calls run.
    FullDisk full(4);
    EXPECT_EQ(Mgr().SetBESetting(setting), -1);
  }
  EXPECT_EQ(LogCount(hostsim::kError, "SetBESetting", "Write Err"), 1);
  EXPECT_EQ(LogCount(hostsim::kTrace, "SetBESetting", "SetBESetting(-1)"), 1);

  // A directory at the file's path makes the open fail.
  ASSERT_EQ(unlink(Path("N_BESetting").c_str()), 0);
  ASSERT_EQ(mkdir(Path("N_BESetting").c_str(), 0755), 0);
  EXPECT_EQ(Mgr().SetBESetting(setting), -1);
  EXPECT_EQ(LogCount(hostsim::kError, "SetBESetting", Path("N_BESetting") + " open err"), 1);
  // No result line after a file that never opened.
  EXPECT_EQ(LogCount(hostsim::kTrace, "SetBESetting", "SetBESetting(-1)"), 1);
}

}  // namespace
}  // namespace camlink_test
