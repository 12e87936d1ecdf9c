// The master's decision where synchronized playback starts.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "camlink/link_util.h"
#include "hostsim/timecode_faults.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// One to one at 30 frames a second without drop frames: a day is 2592000
// frames, noon is frame 1296000.
const unsigned long kOneToOne = 0x010000B2;
const unsigned long kPulldown = 0x02000058;

// The four timecode bytes of "hh:mm:ss:ff", binary-coded decimal, frames first.
void SetStart(SyncPbShotInfo& info, const char* label) {
  unsigned h = 0, m = 0, s = 0, f = 0;
  ASSERT_EQ(sscanf(label, "%u:%u:%u:%u", &h, &m, &s, &f), 4) << label;
  auto bcd = [](unsigned v) { return static_cast<unsigned char>(((v / 10) << 4) | (v % 10)); };
  info.startTc[0] = bcd(f);
  info.startTc[1] = bcd(s);
  info.startTc[2] = bcd(m);
  info.startTc[3] = bcd(h);
}

SyncPbShotInfo Shot(const char* start, unsigned long duration, unsigned long frameRate = kOneToOne,
                    unsigned long codecNo = 3, int flag = 0) {
  SyncPbShotInfo info = SyncPbShotInfo();
  SetStart(info, start);
  info.duration = duration;
  info.codecNo = codecNo;
  info.frameRate = frameRate;
  info.frameRateFlag = flag;
  info.listNo = 7;
  return info;
}

const unsigned long kUntouched = 777777;

struct Case {
  const char* what;
  SyncPbShotInfo l;
  SyncPbShotInfo r;
  unsigned long masterPos;
  int result;
  unsigned long masterPosAfter;
  unsigned long slaveOffsetAfter;
  hostsim::LogLevel level;
  std::string message;
};

class CheckSyncPbTest : public LinkTest {
 protected:
  void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    hostsim::SimLog::Clear();
    SyncPbShotInfo l = c.l;
    SyncPbShotInfo r = c.r;
    unsigned long masterPos = c.masterPos;
    unsigned long slaveOffset = kUntouched;
    EXPECT_EQ(Mgr().CheckSyncPb(l, 0, masterPos, r, slaveOffset), c.result);
    EXPECT_EQ(masterPos, c.masterPosAfter);
    EXPECT_EQ(slaveOffset, c.slaveOffsetAfter);
    EXPECT_EQ(LogCount(c.level, "CheckSyncPb", c.message), 1);
  }
};

TEST_F(CheckSyncPbTest, DecidesWhoMovesFromTheStartTimecodes) {
  const Case cases[] = {
      {"same start: the slave joins at the master's position",
       Shot("10:00:00:00", 100), Shot("10:00:00:00", 100), 40, 1, 40, 40, hostsim::kInfo,
       "R Offset -> (40)"},
      {"slave starts later, master before it: the master moves there",
       Shot("10:00:00:00", 500), Shot("10:00:03:10", 100), 40, 2, 100, 0, hostsim::kInfo,
       "L Offset -> (100)"},
      {"slave starts later, master past it: the slave joins",
       Shot("10:00:00:00", 100), Shot("10:00:03:10", 500), 150, 1, 150, 50, hostsim::kInfo,
       "R Offset -> (50)"},
      {"slave starts earlier, its shot over before the master's position",
       Shot("10:00:03:10", 100), Shot("10:00:00:00", 50), 0, 0, 0, kUntouched, hostsim::kInfo,
       "SyncPB NG"},
      // 23:59:50:00 to 00:00:05:00 is 450 frames over midnight; the master
      // moves to exactly where the slave's shot begins.
      {"master's shot starts before midnight, the slave's after",
       Shot("23:59:50:00", 1000), Shot("00:00:05:00", 100), 100, 2, 450, 0, hostsim::kInfo,
       "L Offset -> (450)"},
      {"formats differ in the frame-rate flag only",
       Shot("10:00:00:00", 100, kOneToOne, 3, 0), Shot("10:00:00:00", 100, kOneToOne, 3, 1), 40,
       0, 40, kUntouched, hostsim::kError, "FormatErr(L:(3/10000b2/0) R:(3/10000b2/1)"},
      {"formats differ in the codec number",
       Shot("10:00:00:00", 100, kOneToOne, 3), Shot("10:00:00:00", 100, kOneToOne, 5), 40, 0,
       40, kUntouched, hostsim::kError, "FormatErr(L:(3/10000b2/0) R:(5/10000b2/0)"},
      {"formats differ in the frame rate",
       Shot("10:00:00:00", 100, kOneToOne), Shot("10:00:00:00", 100, kPulldown), 40, 0, 40,
       kUntouched, hostsim::kError, "FormatErr(L:(3/10000b2/0) R:(3/2000058/0)"},
      // Across midnight the other way the slave's shot started 450 frames
      // earlier: the slave joins 450 frames past the master's position.
      {"slave's shot starts before midnight, the master's after",
       Shot("00:00:05:00", 1000), Shot("23:59:50:00", 1000), 100, 1, 100, 550, hostsim::kInfo,
       "R Offset -> (550)"},
      // Starts more than half a day apart on the same day: the plain
      // difference holds, and the slave joins where its timecodes say.
      {"slave's shot starts more than half a day later on the same day",
       Shot("00:00:05:00", 14 * 3600 * 30), Shot("13:00:00:00", 2 * 3600 * 30), 1458000, 1,
       1458000, 54150, hostsim::kInfo, "R Offset -> (54150)"},
      {"slave's shot starts more than half a day later and is over by the master's position",
       Shot("00:00:05:00", 14 * 3600 * 30), Shot("13:00:00:00", 2 * 3600 * 30),
       1404000 - 150 + 2 * 3600 * 30, 0, 1404000 - 150 + 2 * 3600 * 30, kUntouched,
       hostsim::kInfo, "SyncPB NG"},
      // The master stands exactly where the slave's shot began after
      // midnight: the master's move holds, although the slave could also
      // start at its beginning from there.
      {"master at the point across midnight where the slave's shot begins",
       Shot("23:59:50:00", 1000), Shot("00:00:05:00", 100), 450, 2, 450, 0, hostsim::kInfo,
       "L Offset -> (450)"},
      // The guide's worked case: the master stands 50 frames past the point
      // across midnight where the slave's shot begins. The plain offset lies
      // a day away and the master cannot move back, so the slave joins 50
      // frames into its shot, at the offset from the corrected difference.
      {"master past the point across midnight where the slave's shot begins",
       Shot("23:59:50:00", 1000), Shot("00:00:05:00", 1000), 500, 1, 500, 50, hostsim::kInfo,
       "R Offset -> (50)"},
      {"slave's shot starts before midnight and is over by the master's position",
       Shot("00:00:05:00", 1000), Shot("23:59:50:00", 500), 100, 0, 100, kUntouched,
       hostsim::kInfo, "SyncPB NG"},
      {"the slave's offset must lie within the slave's shot",
       Shot("10:00:00:00", 100), Shot("10:00:00:00", 40), 40, 0, 40, kUntouched, hostsim::kInfo,
       "SyncPB NG"},
      {"the master moves only within its own shot",
       Shot("10:00:00:00", 100), Shot("10:00:03:10", 100), 40, 0, 40, kUntouched,
       hostsim::kInfo, "SyncPB NG"},
      // At 24 frames with pulldown one second is 30 pulldown frames, and a
      // 100-frame shot is 125 of them.
      {"positions compare in pulldown frames",
       Shot("10:00:00:00", 100, kPulldown), Shot("10:00:01:00", 100, kPulldown), 10, 2, 30, 0,
       hostsim::kInfo, "L Offset -> (30)"},
  };
  for (const Case& c : cases) Check(c);
}

// Neither the plain offset (100 + 2591550) nor the one from the corrected
// difference (100 - 450) lies within half a day: the plain one is shown.
TEST_F(CheckSyncPbTest, TheInfoLineShowsBothShotsAndTheTwoDifferences) {
  SyncPbShotInfo l = Shot("23:59:50:00", 1000);
  SyncPbShotInfo r = Shot("00:00:05:00", 100);
  l.listNo = 4;
  r.listNo = 9;
  unsigned long masterPos = 100;
  unsigned long slaveOffset = 0;
  ASSERT_EQ(Mgr().CheckSyncPb(l, 60, masterPos, r, slaveOffset), 2);
  EXPECT_EQ(LogCount(hostsim::kInfo, "CheckSyncPb",
                     "L(TOP:23:59:50:00 CUR:23:59:52:00(2591760)[LIST 4:SHOT (N:60 P:100):DUR "
                     "(N:1000 P:1000)]) R(TOP:00:00:05:00(150)[LIST 9:DUR 100] D(S:450 "
                     "O:2591650)"),
            1);
}

// The decision of the two start differences alone, on whole-day clocks: the
// slave joins at the master's position by the plain difference; else the
// master moves to where the slave's shot begins by the midnight-corrected
// difference S. Every decision it makes must be the library's too, with the
// same outputs and the same line; where it refuses, the library may only join
// the slave's shot across midnight, at the offset from S.
struct Decision {
  int result;
  uint32_t masterPos;
  uint32_t slaveOffset;
};

const uint32_t kDay = 2592000;
const uint32_t kHalfDay = 1296000;

// S: R's start less L's, across midnight when the two are more than half a
// day apart on either side of noon.
uint32_t CorrectedDifference(uint32_t lb, uint32_t rb) {
  uint32_t plain = rb - lb;
  uint32_t magnitude = static_cast<int32_t>(plain) < 0 ? 0u - plain : plain;
  if (magnitude <= kHalfDay) return plain;
  if (lb > kHalfDay && rb < kHalfDay) return rb + kDay - lb;
  if (rb > kHalfDay && lb < kHalfDay) return rb - (lb + kDay);
  return plain;
}

Decision PlainRule(uint32_t lb, uint32_t rb, uint32_t position, uint32_t lDur, uint32_t rDur) {
  uint32_t plain = rb - lb;
  uint32_t s = CorrectedDifference(lb, rb);
  int32_t o = static_cast<int32_t>(position - plain);
  int32_t h = static_cast<int32_t>(kHalfDay);
  if (o >= 0 && o < h && o < static_cast<int32_t>(rDur)) {
    return {1, position, static_cast<uint32_t>(o)};
  }
  int32_t ss = static_cast<int32_t>(s);
  if (ss >= 0 && ss < h && ss >= static_cast<int32_t>(position) &&
      ss < static_cast<int32_t>(lDur)) {
    return {2, s, 0};
  }
  return {0, position, 0};
}

uint32_t Frames(const char* label) {
  unsigned h = 0, m = 0, s = 0, f = 0;
  sscanf(label, "%u:%u:%u:%u", &h, &m, &s, &f);
  return ((h * 60 + m) * 60 + s) * 30 + f;
}

TEST_F(CheckSyncPbTest, KeepsEveryDecisionOfThePlainRuleAcrossTheDay) {
  const char* starts[] = {"00:00:00:00", "00:00:05:00", "06:00:00:00", "11:59:59:29",
                          "12:00:00:00", "12:00:00:01", "13:00:00:00", "23:59:50:00",
                          "23:59:59:29"};
  const uint32_t durations[] = {1, 450, 1000, 14 * 3600 * 30};
  int decided = 0;
  int joinedAcrossMidnight = 0;
  for (const char* lStart : starts) {
    for (const char* rStart : starts) {
      uint32_t lb = Frames(lStart);
      uint32_t rb = Frames(rStart);
      uint32_t plain = rb - lb;
      uint32_t s = CorrectedDifference(lb, rb);
      const uint32_t positions[] = {0,        1,         s - 1,         s,           s + 1,
                                    s + 449,  s + 450,   plain,         plain + 1,   0u - plain,
                                    kHalfDay - 1, kHalfDay, 0xFFFFFFFFu};
      for (uint32_t lDur : durations) {
        for (uint32_t rDur : durations) {
          for (uint32_t position : positions) {
            SCOPED_TRACE(std::string(lStart) + " " + rStart + " at " + std::to_string(position) +
                         " L " + std::to_string(lDur) + " R " + std::to_string(rDur));
            hostsim::SimLog::Clear();
            SyncPbShotInfo l = Shot(lStart, lDur);
            SyncPbShotInfo r = Shot(rStart, rDur);
            unsigned long masterPos = position;
            unsigned long slaveOffset = kUntouched;
            int result = Mgr().CheckSyncPb(l, 0, masterPos, r, slaveOffset);
            Decision rule = PlainRule(lb, rb, position, lDur, rDur);
            if (rule.result != 0) {
              ++decided;
              ASSERT_EQ(result, rule.result);
              ASSERT_EQ(masterPos, rule.masterPos);
              ASSERT_EQ(slaveOffset, rule.slaveOffset);
              ASSERT_EQ(LogCount(hostsim::kInfo, "CheckSyncPb",
                                 (rule.result == 1 ? "R Offset -> (" : "L Offset -> (") +
                                     std::to_string(rule.result == 1 ? rule.slaveOffset
                                                                     : rule.masterPos) +
                                     ")"),
                        1);
            } else if (result == 1) {
              ++joinedAcrossMidnight;
              ASSERT_EQ(slaveOffset, static_cast<uint32_t>(position - s));
              ASSERT_EQ(masterPos, position);
              ASSERT_NE(s, plain) << "only across midnight";
            } else {
              ASSERT_EQ(result, 0);
              ASSERT_EQ(masterPos, position);
              ASSERT_EQ(slaveOffset, kUntouched);
            }
          }
        }
      }
    }
  }
  // The sweep reaches both kinds of decision and the library's own joins.
  EXPECT_GT(decided, 0);
  EXPECT_GT(joinedAcrossMidnight, 0);
}

// The current position feeds a 32-bit long: 0xFFFFFFFF frames is one frame
// back on every target.
TEST_F(CheckSyncPbTest, TheCurrentPositionAdvancesAsA32BitCount) {
  SyncPbShotInfo l = Shot("10:00:00:00", 100);
  SyncPbShotInfo r = Shot("10:00:00:00", 100);
  unsigned long masterPos = 40;
  unsigned long slaveOffset = 0;
  ASSERT_EQ(Mgr().CheckSyncPb(l, 0xFFFFFFFFUL, masterPos, r, slaveOffset), 1);
  EXPECT_EQ(hostsim::SimLog::CountContaining("CUR:09:59:59:29(1079999)"), 1);
}

TEST_F(CheckSyncPbTest, AStartTimecodeTheFrameRateCannotHoldFailsBeforeAnyDecision) {
  struct TimecodeCase {
    bool badMaster;
    std::string message;
  } cases[] = {{true, "InitTimecode(L Base) Err"}, {false, "InitTimecode(R Base) Err"}};
  for (const TimecodeCase& c : cases) {
    hostsim::SimLog::Clear();
    SyncPbShotInfo l = Shot("10:00:00:00", 100, kPulldown);
    SyncPbShotInfo r = Shot("10:00:00:00", 100, kPulldown);
    SetStart(c.badMaster ? l : r, "10:00:00:29");  // no frame 29 at 24 a second
    unsigned long masterPos = 40;
    unsigned long slaveOffset = kUntouched;
    EXPECT_EQ(Mgr().CheckSyncPb(l, 0, masterPos, r, slaveOffset), 0);
    EXPECT_EQ(masterPos, 40UL);
    EXPECT_EQ(slaveOffset, kUntouched);
    EXPECT_EQ(LogCount(hostsim::kError, "CheckSyncPb", c.message), 1) << c.message;
    EXPECT_EQ(hostsim::SimLog::CountContaining("SyncPB NG"), 0);
  }
}


// Every timecode call of the check failing in turn, in the order the check
// makes them: the four set-ups (InitTimecode: data, standard, start, step),
// the reference's day and half day, the three totals, and the texts of the
// info line. A call whose failure ends the check names it in an error line;
// the standard and the texts are not checked, and at the clip library's
// default standard (the shots') the decision stands without them. A call that
// throws ends the check as well: inside InitTimecode as its failure, past it
// with no decision and no line.
class CheckSyncPbFaultTest : public CheckSyncPbTest {
 protected:
  void TearDown() override {
    hostsim::HealTimecodes();
    CheckSyncPbTest::TearDown();
  }
};

const char* const kDecisionStands = nullptr;
const char* const kEndsSilently = "";

struct TimecodeCall {
  const char* call;
  const char* onFailure;  // the error line, or kDecisionStands
  const char* onThrow;    // the error line, or kEndsSilently
};

const TimecodeCall kCheckSyncPbTimecodeCalls[] = {
    {"SetData", "InitTimecode(L Base) Err", "InitTimecode(L Base) Err"},
    {"SetVideoStd", kDecisionStands, "InitTimecode(L Base) Err"},
    {"SetData", "InitTimecode(L Base) Err", "InitTimecode(L Base) Err"},
    {"Increment", "InitTimecode(L Base) Err", "InitTimecode(L Base) Err"},
    {"SetData", "InitTimecode(L Cur) Err", "InitTimecode(L Cur) Err"},
    {"SetVideoStd", kDecisionStands, "InitTimecode(L Cur) Err"},
    {"SetData", "InitTimecode(L Cur) Err", "InitTimecode(L Cur) Err"},
    {"Increment", "InitTimecode(L Cur) Err", "InitTimecode(L Cur) Err"},
    {"SetData", "InitTimecode(R Base) Err", "InitTimecode(R Base) Err"},
    {"SetVideoStd", kDecisionStands, "InitTimecode(R Base) Err"},
    {"SetData", "InitTimecode(R Base) Err", "InitTimecode(R Base) Err"},
    {"Increment", "InitTimecode(R Base) Err", "InitTimecode(R Base) Err"},
    // The reference has no start bytes: data, standard, step.
    {"SetData", "InitTimecode(Ref) Err", "InitTimecode(Ref) Err"},
    {"SetVideoStd", kDecisionStands, "InitTimecode(Ref) Err"},
    {"Increment", "InitTimecode(Ref) Err", "InitTimecode(Ref) Err"},
    {"Increment", "Increment(Ref) Err", kEndsSilently},
    {"GetTotalFrame", "GetTotalFrame(Ref) Err", kEndsSilently},
    {"SetString", "SetString(Ref)[12:00:00:00] Err", kEndsSilently},
    {"GetTotalFrame", "GetTotalFrame(Ref) Err", kEndsSilently},
    {"GetTotalFrame", "GetTotalFrame(L Base) Err", kEndsSilently},
    {"GetTotalFrame", "GetTotalFrame(L Cur) Err", kEndsSilently},
    {"GetTotalFrame", "GetTotalFrame(R) Err", kEndsSilently},
    // The info line's texts: L's start, L's position, R's start.
    {"GetString", kDecisionStands, kEndsSilently},
    {"GetString", kDecisionStands, kEndsSilently},
    {"GetString", kDecisionStands, kEndsSilently},
};

int ErrorLines() {
  int errors = 0;
  for (const hostsim::LogLine& line : hostsim::SimLog::Lines()) {
    if (line.level == hostsim::kError) ++errors;
  }
  return errors;
}

TEST_F(CheckSyncPbFaultTest, EachTimecodeCallFailingInTurn) {
  const size_t calls = sizeof kCheckSyncPbTimecodeCalls / sizeof kCheckSyncPbTimecodeCalls[0];
  for (hostsim::TimecodeFailure how :
       {hostsim::TimecodeFailure::kCode, hostsim::TimecodeFailure::kThrow}) {
    bool throws = how == hostsim::TimecodeFailure::kThrow;
    // One call more than the table: it is never made, and the check decides.
    for (size_t n = 1; n <= calls + 1; ++n) {
      SCOPED_TRACE((throws ? "throws: call " : "fails: call ") + std::to_string(n));
      hostsim::SimLog::Clear();
      hostsim::FailTimecodeCall(static_cast<int>(n), how);
      // The slave starts 100 frames later, the master stands past it: the
      // slave joins 50 frames into its shot.
      SyncPbShotInfo l = Shot("10:00:00:00", 100);
      SyncPbShotInfo r = Shot("10:00:03:10", 500);
      unsigned long masterPos = 150;
      unsigned long slaveOffset = kUntouched;
      int result = Mgr().CheckSyncPb(l, 0, masterPos, r, slaveOffset);
      if (n > calls) {
        EXPECT_EQ(hostsim::FailedTimecodeCall(), "") << "a call the table does not know";
        EXPECT_EQ(result, 1);
        continue;
      }
      const TimecodeCall& call = kCheckSyncPbTimecodeCalls[n - 1];
      ASSERT_EQ(hostsim::FailedTimecodeCall(), call.call);
      const char* error = throws ? call.onThrow : call.onFailure;
      if (error == kDecisionStands) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(masterPos, 150UL);
        EXPECT_EQ(slaveOffset, 50UL);
        EXPECT_EQ(LogCount(hostsim::kInfo, "CheckSyncPb", "R Offset -> (50)"), 1);
        EXPECT_EQ(ErrorLines(), 0);
        continue;
      }
      EXPECT_EQ(result, 0);
      EXPECT_EQ(masterPos, 150UL);
      EXPECT_EQ(slaveOffset, kUntouched);
      EXPECT_EQ(hostsim::SimLog::CountContaining("Offset ->"), 0);
      EXPECT_EQ(hostsim::SimLog::CountContaining("SyncPB NG"), 0);
      if (*error == '\0') {
        EXPECT_EQ(ErrorLines(), 0);
      } else {
        EXPECT_EQ(LogCount(hostsim::kError, "CheckSyncPb", error), 1) << error;
        EXPECT_EQ(ErrorLines(), 1);
      }
    }
  }
}

}  // namespace
}  // namespace camlink_test
