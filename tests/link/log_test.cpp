// The link log: the "[LK]<operation> <message>" form, the four levels, the
// 1023-character limit and literal text.

#include <gtest/gtest.h>

#include <string>

#include "camlink/lk_log.h"
#include "hostsim/sim_log.h"

namespace {

// Every test starts from an empty simulated host log, so Lines() holds only the lines that test
// produced; CLkLog is one shared instance, and without this reset lines from earlier tests would
// be counted.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::SimLog::Clear(); }
  std::vector<hostsim::LogLine> Lines() { return hostsim::SimLog::Lines(); }
};

TEST_F(LogTest, LineIsPrefixOperationBlankAndMessageAtItsLevel) {
  // Traced: prefix "[LK]", operation "RespCmdQueue", one blank, then "Resp %s %d" formatted to
  // "Resp Cmd_Del 0"; the 10 reaches the host record unchanged as its line.
  CLkLog::GetInstance()->Log(LK_LOG_INFO, "[LK]", "RespCmdQueue", 10, "Resp %s %d", "Cmd_Del", 0);
  std::vector<hostsim::LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "[LK]RespCmdQueue Resp Cmd_Del 0");
  EXPECT_EQ(lines[0].level, hostsim::kInfo);
  EXPECT_EQ(lines[0].line, 10);
}

// Only the four named levels produce a host line; out-of-range values such as 4 and -1 produce
// none, so their hostLevel entries are never compared.
TEST_F(LogTest, EachLevelReachesItsHostOperationAndOthersAreDropped) {
  const struct {
    int level;
    bool logged;
    hostsim::LogLevel hostLevel;
  } cases[] = {
      {LK_LOG_TRACE, true, hostsim::kTrace}, {LK_LOG_INFO, true, hostsim::kInfo},
      {LK_LOG_WARN, true, hostsim::kWarn},   {LK_LOG_ERROR, true, hostsim::kError},
      {4, false, hostsim::kTrace},           {-1, false, hostsim::kTrace},
  };
  for (const auto& c : cases) {
    // SetUp runs once per test, not per case, so each case clears the log itself before counting.
    hostsim::SimLog::Clear();
    CLkLog::GetInstance()->Log(static_cast<LkLogType>(c.level), "[LK]", "Op", 1, "m");
    std::vector<hostsim::LogLine> lines = Lines();
    ASSERT_EQ(lines.size(), c.logged ? 1u : 0u) << "level " << c.level;
    if (c.logged) {
      EXPECT_EQ(lines[0].level, c.hostLevel);
    }
  }
}

TEST_F(LogTest, LineOfExactly1023CharactersIsLoggedAnd1024IsDroppedWhole) {
  // With this 7-character head, a 1016-character message makes exactly 1023 characters and is
  // logged; 1017 makes 1024 and the line is dropped whole rather than cut short.
  const std::string head = "[LK]Op ";  // 7 characters
  const struct {
    size_t messageLength;
    bool logged;
  } cases[] = {
      {1023 - head.size(), true},
      {1024 - head.size(), false},
      {1023, false},  // the message alone fits, the joined line does not
      {1024, false},  // the message alone is too long
  };
  for (const auto& c : cases) {
    hostsim::SimLog::Clear();
    std::string message(c.messageLength, 'x');
    CLkLog::GetInstance()->Log(LK_LOG_WARN, "[LK]", "Op", 1, "%s", message.c_str());
    std::vector<hostsim::LogLine> lines = Lines();
    ASSERT_EQ(lines.size(), c.logged ? 1u : 0u) << c.messageLength;
    if (c.logged) {
      EXPECT_EQ(lines[0].text, head + message);
    }
  }
}

TEST_F(LogTest, OverlongHeadIsDropped) {
  // "[LK]", 1020 characters of operation and the blank come to 1025, already past 1023 before any
  // message is added.
  std::string function(1020, 'f');
  CLkLog::GetInstance()->Log(LK_LOG_WARN, "[LK]", function.c_str(), 1, "m");
  EXPECT_TRUE(Lines().empty());
}

TEST_F(LogTest, PercentInTheLineReachesTheHostAsItself) {
  // "%%" is formatted once into "%"; the "%s" and "%n" inside the argument then reach the host as
  // plain text and are never read as a format.
  CLkLog::GetInstance()->Log(LK_LOG_INFO, "[LK]", "Op", 1, "100%%");
  CLkLog::GetInstance()->Log(LK_LOG_INFO, "[LK]", "Op", 2, "%s open err", "/tmp/a%sb%n");
  std::vector<hostsim::LogLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "[LK]Op 100%");
  EXPECT_EQ(lines[1].text, "[LK]Op /tmp/a%sb%n open err");
}

TEST_F(LogTest, NullArgumentsDropTheLine) {
  CLkLog* log = CLkLog::GetInstance();
  // A null prefix, operation or format each drops the line on its own.
  log->Log(LK_LOG_INFO, nullptr, "Op", 1, "m");
  log->Log(LK_LOG_INFO, "[LK]", nullptr, 1, "m");
  log->Log(LK_LOG_INFO, "[LK]", "Op", 1, nullptr);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(LogTest, OneLoggerForTheProcess) {
  EXPECT_EQ(CLkLog::GetInstance(), CLkLog::GetInstance());
}

}  // namespace
