// Frame-count conversions, timecode set-up and codec numbers.

#include <gtest/gtest.h>

#include <string>

#include "camlink/lk_functions.h"
#include "hostlib/video.h"
#include "hostsim/handles.h"

namespace {

// The code alone picks the rule: double-rate codes halve native to timecode base and to pulldown,
// and double base to native. The 24-frame pulldown code adds n/4 toward pulldown. Every other code
// is identity; for 0x4200007C with n 7, 7/2 gives 3 and 7*2 gives 14.
TEST(FrameConversionTest, EachCodeConvertsByItsRuleInThirtyTwoBits) {
  struct Case {
    unsigned long code;
    unsigned long n;
    unsigned long nativeToTcBase, tcBaseToNative, nativeToPulldown, tcBaseToPulldown;
  } cases[] = {
      // Double rate: a timecode frame covers two native frames.
      {0x4200007C, 7, 3, 14, 3, 7},
      {0x8200007C, 3, 1, 6, 1, 3},
      {0x020000B2, 100, 50, 200, 50, 100},
      {0x4200007C, 0x80000001, 0x40000000, 2, 0x40000000, 0x80000001},  // 2n wraps
      // 24 frames with pulldown: four frames count as five.
      {0x02000058, 24, 24, 24, 30, 30},
      {0x02000058, 3, 3, 3, 3, 3},
      {0x02000058, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x3FFFFFFE, 0x3FFFFFFE},  // n + n/4 wraps
      // Everything else, including the codes InitTimecode knows, is one to one.
      {0x4100007C, 1234, 1234, 1234, 1234, 1234},
      {0x8100007C, 99, 99, 99, 99, 99},
      {0x4200005E, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {0x8200005E, 5, 5, 5, 5, 5},
      {0x010000B2, 2591999, 2591999, 2591999, 2591999, 2591999},
      {0x0200007C, 8, 8, 8, 8, 8},
  };
  // Expected values are wrapped to 32 bits even where long is wider: 0x80000001 doubled is
  // 0x100000002, kept as 2, and 0xFFFFFFFF + 0x3FFFFFFF is kept as 0x3FFFFFFE.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code << " n 0x" << c.n);
    EXPECT_EQ(NativeToTcBase(c.n, c.code), c.nativeToTcBase);
    EXPECT_EQ(TcBaseToNative(c.n, c.code), c.tcBaseToNative);
    EXPECT_EQ(NativeToPulldown(c.n, c.code), c.nativeToPulldown);
    EXPECT_EQ(TcBaseToPulldown(c.n, c.code), c.tcBaseToPulldown);
  }
}

// Bits above the low 32 of n or of the code change nothing: high * 16 + 4 converts as 4, giving 4
// + 4/4 = 5, and high + 0x4200007C still halves 8 to 4.
TEST(FrameConversionTest, WideValuesTakePartByTheirLowThirtyTwoBits) {
  if (sizeof(unsigned long) == 4) GTEST_SKIP() << "a 32-bit long has no wider values";
  // Half the type's bits: 1 << 32 for an eight-byte long, the lowest bit outside the 32 that
  // count.
  const unsigned long high = static_cast<unsigned long>(1) << (sizeof(unsigned long) * 4);
  EXPECT_EQ(NativeToPulldown(high * 16 + 4, 0x02000058), 5UL);
  EXPECT_EQ(NativeToTcBase(8, high + 0x4200007C), 4UL);
  EXPECT_EQ(TcBaseToNative(high + 3, 0x4200007C), 6UL);
  EXPECT_EQ(TcBaseToPulldown(high + 8, 0x02000058), 10UL);
}

// A nonzero GetString result is recorded as a test failure, and the text is returned as the call
// left it.
std::string Text(const CTimecode& tc) {
  std::string text;
  EXPECT_EQ(tc.GetString(text, false), 0);
  return text;
}

// Each row starts from a new CTimecode, so the standard checked is the one this call set; with
// null data the count starts at 00:00:00 and only the frame step moves it.
TEST(InitTimecodeTest, SetsTheStandardOfTheCodeThenTheDataThenAdvances) {
  // Bytes run frames first in binary-coded decimal; 300 frames at 30 a second is ten seconds,
  // exactly reaching midnight.
  unsigned char before[4] = {0x00, 0x50, 0x59, 0x23};  // 23:59:50:00
  struct Case {
    unsigned long code;
    unsigned char* data;
    long frames;
    unsigned long standard;
    std::string text;
  } cases[] = {
      {0x4100007C, nullptr, 0, 0x0100007C, "00:00:00.00"},
      {0x8100007C, nullptr, 0, 0x0100007C, "00:00:00.00"},
      {0x4200007C, nullptr, 0, 0x0200007C, "00:00:00.00"},
      {0x8200007C, nullptr, 0, 0x0200007C, "00:00:00.00"},
      {0x4200005E, nullptr, 0, 0x0200005E, "00:00:00:00"},
      {0x8200005E, nullptr, 0, 0x0200005E, "00:00:00:00"},
      {0x010000B2, nullptr, 0, 0x010000B2, "00:00:00:00"},
      {0x02000058, nullptr, 0, 0x02000058, "00:00:00:00"},
      {0x02000099, nullptr, 0, 0x02000099, "00:00:00:00"},
      {0x020000B2, nullptr, 0, 0x020000B2, "00:00:00:00"},
      {0x010000B2, before, 15, 0x010000B2, "23:59:50:15"},
      {0x010000B2, before, 300, 0x010000B2, "00:00:00:00"},   // over midnight
      {0x010000B2, nullptr, -1, 0x010000B2, "23:59:59:29"},   // back over midnight
      {0x02000058, before, -24, 0x02000058, "23:59:49:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code << std::dec
                                    << " frames " << c.frames);
    CTimecode tc;
    ASSERT_EQ(InitTimecode(tc, c.code, c.data, c.frames), 0);
    EXPECT_EQ(hostsim::VideoStdOf(tc), c.standard);
    EXPECT_EQ(Text(tc), c.text);
  }
}

// The unknown code leaves the 24-frame standard set before it, so 23:59:59:23 plus one frame rolls
// to midnight, which would not happen at 30 frames.
TEST(InitTimecodeTest, AnUnknownCodeKeepsTheStandardAndStillAppliesDataAndIncrement) {
  CTimecode tc;
  ASSERT_EQ(tc.SetVideoStd(0x02000058), 0);
  unsigned char data[4] = {0x23, 0x59, 0x59, 0x23};  // 23:59:59:23, the day's last at 24
  ASSERT_EQ(InitTimecode(tc, 0x12345678, data, 1), 0);
  EXPECT_EQ(hostsim::VideoStdOf(tc), 0x02000058UL);
  EXPECT_EQ(Text(tc), "00:00:00:00");
}

// The same bytes fail under the 24-frame code and pass under 0x010000B2 on the same object, whose
// text then keeps frame 29.
TEST(InitTimecodeTest, DataTheStandardCannotHoldFails) {
  CTimecode tc;
  unsigned char frame29[4] = {0x29, 0x00, 0x00, 0x00};  // no frame 29 at 24 a second
  EXPECT_NE(InitTimecode(tc, 0x02000058, frame29, 0), 0);
  EXPECT_EQ(InitTimecode(tc, 0x010000B2, frame29, 0), 0);
  EXPECT_EQ(Text(tc), "00:00:00:29");
}

// The camera's long is 32 bits: a count of 0xFFFFFFFF is one frame back there,
// and must be on every target.
TEST(InitTimecodeTest, TheFrameCountActsAsA32BitLong) {
  // On a 64-bit long the cast keeps 4294967295, which InitTimecode must still take as one frame
  // back from 00:00:00:00.
  CTimecode tc;
  ASSERT_EQ(InitTimecode(tc, 0x010000B2, nullptr, static_cast<long>(0xFFFFFFFFUL)), 0);
  EXPECT_EQ(Text(tc), "23:59:59:29");
}

// Each row pairs a codec and a code with the expected number; one codec can give several, as
// LUMENHD gives 3 to 6 by code, and 15 comes back for codecs no other row matches.
TEST(ConvertCodecTest, EveryRowOfTheNumberTable) {
  const unsigned long k30 = 0x010000B2;   // 30, 1080 lines
  const unsigned long k60 = 0x0200007C;   // 60, 720 lines
  const unsigned long k24 = 0x02000058;   // 24, 720 lines
  const unsigned long k25 = 0x02000099;   // 25, 720 lines
  const unsigned long k50 = 0x0200005E;   // 50, 720 lines
  const unsigned long kOther = 0x12345678;  // rate 0, 1080 lines
  const CCodec hqi1080_100 = hostsim::MakeCodec(0x31, 100, 0x0999);
  const CCodec hqi1080_50 = hostsim::MakeCodec(0x31, 50, 0x0001);
  const CCodec hqi720_100 = hostsim::MakeCodec(0x44, 100, 0x0720);
  const CCodec hqi720_50 = hostsim::MakeCodec(0x03, 50, 0x0720);
  struct Case {
    CCodec codec;
    unsigned long code;
    unsigned long number;
  } cases[] = {
      {CCodec::LUMEN25, k30, 0},
      {CCodec::LUMEN25, k50, 0},
      {CCodec::CONSUMER_DV, k24, 0},
      {CCodec::CONSUMER_DV, k30, 0},
      {CCodec::CONSUMER_DV, k60, 0},
      {CCodec::CONSUMER_DV, k50, 1},
      {CCodec::CONSUMER_DV, k25, 1},
      {CCodec::LUMEN50, k30, 2},
      {CCodec::LUMEN50, k25, 2},
      {CCodec::LUMENHD, k30, 3},
      {CCodec::LUMENHD, kOther, 4},
      {CCodec::LUMENHD, k60, 5},
      {CCodec::LUMENHD, k24, 5},
      {CCodec::LUMENHD, k25, 6},
      {hqi1080_100, k24, 7},
      {hqi1080_100, k50, 8},
      {hqi720_100, k60, 9},
      {hqi720_100, k25, 10},
      {hqi1080_50, k30, 11},
      {hqi1080_50, k50, 12},
      {hqi720_50, k60, 13},
      {hqi720_50, k25, 14},
      {hostsim::MakeCodec(0x77, 100, 0x0100), k30, 15},   // no family at all
      {hostsim::MakeCodec(0x31, 75, 0x0720), k30, 15},    // 1080 family, unknown second byte
      {hostsim::MakeCodec(0x44, 75, 0x0720), k30, 15},    // 720 family, unknown second byte
      {hostsim::MakeCodec(0x12, 0x64, 0x0101), k30, 15},  // near the HD constant, not equal
  };
  for (const Case& c : cases) {
    CCodec codec = c.codec;
    EXPECT_EQ(ConvertCodec(codec, c.code), c.number)
        << std::hex << "codec " << unsigned(c.codec.First()) << "/" << unsigned(c.codec.Second())
        << "/" << c.codec.Word() << " code 0x" << c.code;
  }
}

// Only the constant's parts stand for any value: a codec whose own first
// byte is 3 is no wildcard.
TEST(ConvertCodecTest, AnyValuePartsBelongToTheConstantOnly) {
  // A codec with first byte 3, second 100 and word 1 matches no row and gets 15 at 30 frames.
  CCodec wildFirst = hostsim::MakeCodec(0x03, 100, 0x0001);
  EXPECT_EQ(ConvertCodec(wildFirst, 0x010000B2), 15UL);
  // A zero word is no obstacle: 0x31 with 100 gets 7, the number the table gives the
  // 0x31/100/0x0999 codec at 24 frames.
  CCodec zeroWord = hostsim::MakeCodec(0x31, 100, 0x0000);
  EXPECT_EQ(ConvertCodec(zeroWord, 0x010000B2), 7UL);
}

}  // namespace
