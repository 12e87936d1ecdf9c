// The in-memory clip library's timecode: the counting that the link's
// synchronized-playback decisions rest on.

#include <gtest/gtest.h>

#include <string>

#include "hostlib/video.h"
#include "hostsim/handles.h"

namespace {

// EXPECT_EQ records a failure but still returns the text, so one failed read does not end the
// test.
std::string Text(const CTimecode& tc) {
  std::string text;
  EXPECT_EQ(tc.GetString(text, false), 0);
  return text;
}

unsigned long Total(const CTimecode& tc) {
  unsigned long frames = 0;
  EXPECT_EQ(tc.GetTotalFrame(&frames), 0);
  return frames;
}

// The standard is set first and the label is then read under it; the streamed label names the
// failing one in the test output.
CTimecode At(unsigned long standard, const std::string& label) {
  CTimecode tc;
  EXPECT_EQ(tc.SetVideoStd(standard), 0);
  EXPECT_EQ(tc.SetString(label), 0) << label;
  return tc;
}

TEST(TimecodeTest, NewTimecodeIsMidnightAtThirtyWithoutDropFrames) {
  CTimecode tc;
  EXPECT_EQ(Text(tc), "00:00:00:00");
  EXPECT_EQ(Total(tc), 0UL);
  EXPECT_FALSE(tc.GetDropFlag());
}

TEST(TimecodeTest, LastFrameOfTheDayAndNoonGiveTheDayAndHalfDayCounts) {
  struct Case {
    unsigned long standard;
    long back;  // frames stepped back from midnight
    unsigned long lastFrame;
    std::string lastLabel;
    std::string noonLabel;
    unsigned long noon;
  } cases[] = {
      {0x010000B2, -1, 2591999, "23:59:59:29", "12:00:00:00", 1296000},
      {0x0100007C, -1, 2589407, "23:59:59.29", "12:00:00.00", 1294704},
      {0x0200005E, -1, 2159999, "23:59:59:24", "12:00:00:00", 1080000},
      {0x02000058, -1, 2073599, "23:59:59:23", "12:00:00:00", 1036800},
  };
  // The last label's frame field shows each row's rate: 29 for thirty, 24 for twenty-five, 23 for
  // twenty-four. E.g. 25 * 86400 = 2160000 frames a day, so one step back from midnight is 2159999
  // and noon is 1080000. The dotted row drops labels: 2592000 - 2 * 1296 = 2589408.
  for (const Case& c : cases) {
    CTimecode tc = At(c.standard, "00:00:00:00");
    ASSERT_EQ(tc.Increment(c.back), 0);
    EXPECT_EQ(Text(tc), c.lastLabel);
    EXPECT_EQ(Total(tc), c.lastFrame);
    ASSERT_EQ(tc.SetString(c.noonLabel), 0);
    EXPECT_EQ(Total(tc), c.noon) << std::hex << c.standard;
  }
}

TEST(TimecodeTest, DropFrameCountingSkipsTwoLabelsInMostMinutes) {
  // 59 * 30 + 29 = 1799 frames. One more gives 1800, labelled .02 because .00 and .01 of minute
  // one are skipped.
  CTimecode tc = At(0x0100007C, "00:00:59.29");
  ASSERT_EQ(tc.Increment(1), 0);
  EXPECT_EQ(Text(tc), "00:01:00.02");
  EXPECT_EQ(Total(tc), 1800UL);
  ASSERT_EQ(tc.SetString("00:09:59.29"), 0);
  ASSERT_EQ(tc.Increment(1), 0);
  EXPECT_EQ(Text(tc), "00:10:00.00");  // each tenth minute keeps its labels
  // Nine minutes lose 2 * 9 = 18 labels, so 9 * 1800 - 18 + 1799 = 17981, and one more frame is
  // 17982.
  EXPECT_EQ(Total(tc), 17982UL);
  EXPECT_NE(tc.SetString("00:01:00.00"), 0);  // a label that does not exist
}

TEST(TimecodeTest, EveryDropFrameCountMapsBackToItsLabel) {
  CTimecode tc = At(0x0100007C, "00:00:00.00");
  // Steps by 7 over the whole drop-frame day of 2589408 frames. Each fresh walk must report
  // exactly the count it was advanced by.
  for (unsigned long frame = 0; frame < 2589408; frame += 7) {
    CTimecode walk = tc;
    ASSERT_EQ(walk.Increment(static_cast<long>(frame)), 0);
    ASSERT_EQ(Total(walk), frame);
  }
}

TEST(TimecodeTest, IncrementWrapsAtMidnightBothWays) {
  CTimecode tc = At(0x010000B2, "23:59:59:20");
  // 20 + 15 = 35 passes frame 29, so the label rolls over midnight to frame 5.
  ASSERT_EQ(tc.Increment(15), 0);
  EXPECT_EQ(Text(tc), "00:00:00:05");
  ASSERT_EQ(tc.Increment(-10), 0);
  EXPECT_EQ(Text(tc), "23:59:59:25");
  ASSERT_EQ(tc.Increment(2592000L * 3), 0);  // whole days change nothing
  EXPECT_EQ(Text(tc), "23:59:59:25");
}

TEST(TimecodeTest, DataBytesAreBinaryCodedDecimalLowestUnitFirst) {
  CTimecode tc = At(0x010000B2, "12:34:56:07");
  unsigned char data[4] = {0, 0, 0, 0};
  ASSERT_EQ(tc.GetData(data), 0);
  EXPECT_EQ(data[0], 0x07);
  EXPECT_EQ(data[1], 0x56);
  EXPECT_EQ(data[2], 0x34);
  EXPECT_EQ(data[3], 0x12);

  CTimecode copy;
  ASSERT_EQ(copy.SetData(data), 0);
  EXPECT_EQ(Text(copy), "12:34:56:07");
}

TEST(TimecodeTest, InvalidDataOrStandardIsRefusedAndNothingChanges) {
  CTimecode tc = At(0x010000B2, "01:02:03:04");
  // 0x0A is not a decimal digit, and 0x24 is hour 24.
  unsigned char badDigit[4] = {0x0A, 0, 0, 0};
  unsigned char badFrame[4] = {0x30, 0, 0, 0};  // frame 30 at 30 frames a second
  unsigned char badHour[4] = {0, 0, 0, 0x24};
  EXPECT_NE(tc.SetData(badDigit), 0);
  EXPECT_NE(tc.SetData(badFrame), 0);
  EXPECT_NE(tc.SetData(badHour), 0);
  EXPECT_NE(tc.SetData(nullptr), 0);
  EXPECT_NE(tc.SetVideoStd(0x12345678), 0);
  EXPECT_NE(tc.SetString("1:2"), 0);
  // After six refused calls, both the label and the standard are still what At set.
  EXPECT_EQ(Text(tc), "01:02:03:04");
  EXPECT_EQ(hostsim::VideoStdOf(tc), 0x010000B2UL);
}

// A clip without a readable start timecode hands out a timecode without data.
TEST(TimecodeTest, ATimecodeWithoutDataFailsEveryReadUntilItIsSetAgain) {
  CTimecode tc = At(0x010000B2, "01:02:03:04");
  // Each read below must fail and leave its output exactly as it was.
  hostsim::ClearData(tc);
  unsigned char data[4] = {9, 9, 9, 9};
  unsigned long frames = 7;
  std::string text = "kept";
  EXPECT_NE(tc.GetData(data), 0);
  EXPECT_EQ(data[0], 9);
  EXPECT_NE(tc.GetTotalFrame(&frames), 0);
  EXPECT_EQ(frames, 7UL);
  EXPECT_NE(tc.GetString(text, false), 0);
  EXPECT_NE(tc.Increment(1), 0);
  EXPECT_EQ(tc.SetVideoStd(0x02000058), 0);  // the standard can still change
  EXPECT_NE(tc.GetData(data), 0);

  unsigned char noon[4] = {0x00, 0x00, 0x00, 0x12};
  ASSERT_EQ(tc.SetData(noon), 0);
  EXPECT_EQ(Text(tc), "12:00:00:00");
  // With the standard just set, noon is 1036800 frames, i.e. 24 a second, so one second later
  // counts 24.
  EXPECT_EQ(Total(tc), 1036800UL);
  hostsim::ClearData(tc);
  ASSERT_EQ(tc.SetString("00:00:01:00"), 0);
  EXPECT_EQ(Total(tc), 24UL);
}

TEST(FrameRateTest, NominalRatesAndScanLines) {
  struct Case {
    unsigned long code;
    unsigned rate;
    unsigned long lines;
  } cases[] = {
      {0x4100007C, 30, 1080}, {0x4200007C, 60, 720}, {0x0200005E, 50, 720},
      {0x010000B2, 30, 1080}, {0x02000058, 24, 720}, {0x02000099, 25, 720},
      {0x12345678, 0, 1080},
  };
  // Each code must give its nominal rate and scan lines; the table's last code gives rate 0 and
  // 1080 lines.
  for (const Case& c : cases) {
    CFrameRate rate(c.code);
    EXPECT_EQ(rate.GetRate(), c.rate) << std::hex << c.code;
    EXPECT_EQ(GetScanLine(CCodec::LUMENHD, rate), c.lines) << std::hex << c.code;
  }
}

}  // namespace
