// The shared toolkit for exchanged files: the two numeric conventions with the
// camera's 32-bit results, words, fixed-width fields and the line reader.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command/line_reader.h"
#include "command/numbers.h"
#include "command/words.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// Each case is parsed by both prefix parsers. Leading white space is skipped, one sign is taken,
// and digits are read up to the first non-digit; text with no digits gives 0. The signed result
// clamps to the int32 range. The unsigned result saturates at 4294967295 once the magnitude passes
// 32 bits, but a negative value that fits wraps modulo 2^32: "-1" gives 0xFFFFFFFF, "-4294967295"
// gives 1, and "-4294967296" saturates.
TEST(NumbersTest, PrefixConventionMatchesThe32BitCamera) {
  const struct {
    const char* text;
    int32_t asLong;
    uint32_t asULong;
  } cases[] = {
      {"0", 0, 0},
      {"42", 42, 42},
      {"  7x", 7, 7},
      {"+9", 9, 9},
      {"x", 0, 0},
      {"", 0, 0},
      {"-", 0, 0},
      {"-1", -1, 0xFFFFFFFFu},
      {"2147483647", 2147483647, 2147483647u},
      {"2147483648", 2147483647, 2147483648u},
      {"-2147483648", INT32_MIN, 2147483648u},
      {"-2147483649", INT32_MIN, 2147483647u},
      {"3000000000", 2147483647, 3000000000u},
      {"4294967295", 2147483647, 4294967295u},
      {"4294967296", 2147483647, 4294967295u},
      {"-4294967295", INT32_MIN, 1u},
      {"-4294967296", INT32_MIN, 4294967295u},
      {"123456789012345678901234567890", 2147483647, 4294967295u},
      {"\t-12 34", -12, 4294967284u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(camlink::ParseLongPrefix(c.text), c.asLong) << c.text;
    EXPECT_EQ(camlink::ParseULongPrefix(c.text), c.asULong) << c.text;
  }
  // A null pointer parses as 0 and does not fault.
  EXPECT_EQ(camlink::ParseLongPrefix(nullptr), 0);
}

// Unlike the prefix form, the whole word must be a number, with no white space and no trailing
// characters. The signed form accepts only int32 values, while the unsigned form also accepts
// negatives that wrap, for example "-15" becomes 4294967281.
TEST(NumbersTest, WordConventionTakesOnlyWholeNumbersThatFit32Bits) {
  const struct {
    const char* word;
    bool longOk;
    int32_t asLong;
    bool ulongOk;
    uint32_t asULong;
  } cases[] = {
      {"0", true, 0, true, 0},
      {"15", true, 15, true, 15},
      {"+15", true, 15, true, 15},
      {"-15", true, -15, true, 4294967281u},
      {"2147483647", true, 2147483647, true, 2147483647u},
      {"2147483648", false, 0, true, 2147483648u},
      {"-2147483648", true, INT32_MIN, true, 2147483648u},
      {"-2147483649", false, 0, true, 2147483647u},
      {"4294967295", false, 0, true, 4294967295u},
      {"4294967296", false, 0, false, 0},
      {"12x", false, 0, false, 0},
      {"x12", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {" 1", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    // The 99 sentinels show that a refused word leaves the output unchanged.
    int32_t l = 99;
    uint32_t u = 99;
    EXPECT_EQ(camlink::ParseLongWord(c.word, l), c.longOk) << c.word;
    EXPECT_EQ(l, c.longOk ? c.asLong : 99) << c.word;
    EXPECT_EQ(camlink::ParseULongWord(c.word, u), c.ulongOk) << c.word;
    EXPECT_EQ(u, c.ulongOk ? c.asULong : 99u) << c.word;
  }
}

// Signed and unsigned values are both written as plain decimal, with a minus sign only when the
// value is negative.
TEST(NumbersTest, DecimalTextHasNoPadding) {
  EXPECT_EQ(camlink::ToDecimal(int32_t{-1294967296}), "-1294967296");
  EXPECT_EQ(camlink::ToDecimal(int32_t{0}), "0");
  EXPECT_EQ(camlink::ToDecimal(uint32_t{4294967295u}), "4294967295");
}

// Runs of spaces, tabs and carriage returns count as one separator, and an all-blank line yields
// no words.
TEST(WordsTest, LinesSplitAtAnyWhiteSpace) {
  EXPECT_EQ(camlink::SplitWords("[CMD]  Cmd_Fmt\t x\r"),
            (std::vector<std::string>{"[CMD]", "Cmd_Fmt", "x"}));
  EXPECT_TRUE(camlink::SplitWords(" \t\r").empty());
  EXPECT_TRUE(camlink::SplitWords("").empty());
}

// With a 5-byte field, "abcdefgh" keeps four characters plus the terminator.
TEST(WordsTest, FieldCopyIsCutToTheFieldLessItsTerminator) {
  char field[5];
  memset(field, 'z', sizeof field);
  camlink::CopyToField(field, "abcdefgh");
  EXPECT_STREQ(field, "abcd");
  camlink::CopyToField(field, "ab");
  EXPECT_STREQ(field, "ab");
  EXPECT_EQ(field[3], 'd');  // bytes after the terminator are left as they were
  camlink::CopyToField(field, "");
  EXPECT_STREQ(field, "");
}

class LineReaderTest : public LinkTest {
 protected:
  // After the last line the reader must report AtEnd, so a reader that stops early fails here and
  // not only on the line count.
  std::vector<std::string> ReadAll(const std::string& content) {
    WriteFile(Path("f"), content);
    camlink::LineReader reader;
    EXPECT_TRUE(reader.Open(Path("f")));
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line)) lines.push_back(line);
    EXPECT_TRUE(reader.AtEnd());
    return lines;
  }
};

// A final newline adds no empty line and an empty file yields none, but a lone "\n" is one empty
// line. A 100000-byte line comes back whole.
TEST_F(LineReaderTest, LinesAsTheyStandWithTheLastOneWithoutANewline) {
  EXPECT_EQ(ReadAll("a\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ReadAll("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(ReadAll(""), (std::vector<std::string>{}));
  EXPECT_EQ(ReadAll("\n"), (std::vector<std::string>{""}));
  std::string longLine(100000, 'q');
  EXPECT_EQ(ReadAll(longLine + "\nz"), (std::vector<std::string>{longLine, "z"}));
}

// The reader fills its buffer a chunk of 16 KiB at a time: a newline just
// before, at or after a chunk's end, after a shorter line has been handed
// out, ends its line exactly where it stands.
TEST_F(LineReaderTest, LinesAcrossTheReadChunks) {
  // "ab\n" takes 3 bytes, so a line of length L puts its newline at offset L+3: 16380 lands it on
  // byte 16383, the last of the first chunk, 16381 on 16384, 32765 on 32768 and 49149 on 49152.
  for (size_t length : {16380u, 16381u, 16382u, 16383u, 16384u, 16385u, 32765u, 32766u, 49149u}) {
    SCOPED_TRACE(length);
    std::string longLine(length, 'x');
    EXPECT_EQ(ReadAll("ab\n" + longLine + "\n\ntail"),
              (std::vector<std::string>{"ab", longLine, "", "tail"}));
  }
}

// A missing path, a directory and a FIFO are all refused.
TEST_F(LineReaderTest, OnlyRegularFilesOpen) {
  camlink::LineReader reader;
  EXPECT_FALSE(reader.Open(Path("missing")));
  EXPECT_FALSE(reader.Open(Dir()));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(reader.Open(Path("fifo")));  // and does not block
  std::string line;
  // After failed opens the reader yields no line.
  EXPECT_FALSE(reader.Next(line));
}

}  // namespace
}  // namespace camlink_test
