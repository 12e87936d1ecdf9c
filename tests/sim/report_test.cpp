// What the simulator shows and how it judges a step: the expectation check,
// the records cameras send, and text made safe for the SVG diagram.

#include <gtest/gtest.h>

#include "scenarios/expectation.h"
#include "transcript/svg_diagram.h"
#include "transcript/transcript.h"
#include "transport/record.h"

namespace camsim {
namespace {

TEST(ExpectationTest, MismatchesNameEachFieldThatDiffers) {
  Record got("reply");
  // The "all as wanted" case expects respSub to match exactly as set, so a wide unsigned value
  // must come back through Field unchanged; waited is checked only by the range cases.
  got.Set("code", 0).Set("resp", -1).Set("respSub", 4294967295UL).Set("waited", 61000);
  struct Case {
    const char* what;
    Want want;
    std::string mismatches;
  };
  // The expected texts show the formats: result unquoted, field values quoted, a missing field as
  // "got none", a range as "from A to B". With two faults, the result line comes first and the
  // lines are joined by a newline with no trailing one.
  const Case cases[] = {
      {"all as wanted", Want(0).Field("resp", -1).Field("respSub", 4294967295UL), ""},
      {"another code", Want(-1), "expected result -1, got 0"},
      {"another value", Want(0).Field("resp", 0), "expected resp \"0\", got \"-1\""},
      {"a missing field", Want(0).Field("slot", 1), "expected slot \"1\", got none"},
      {"inside a range", Want(0).Between("waited", 60000, 62000), ""},
      {"outside a range", Want(0).Between("waited", 0, 1000), "expected waited from 0 to 1000, got 61000"},
      {"a field that must be absent", Want(0).Absent("resp"), "expected no resp, got \"-1\""},
      {"two at once", Want(1).Field("resp", 0), "expected result 1, got 0\nexpected resp \"0\", got \"-1\""},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case name, since every case shares one loop.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want.Mismatches(got), c.mismatches);
  }
}

TEST(ExpectationTest, ARefusedRequestSaysWhy) {
  Record got("reply");
  got.Set("code", -999).Set("error", "bad request: not a number: x");
  // The camera's error text is reported before the result mismatch.
  EXPECT_EQ(Want(0).Mismatches(got),
            "the camera refused: bad request: not a number: x\nexpected result 0, got -999");
}

TEST(RecordTest, TravelsAsAMessageAndBack) {
  Record sent("transfer");
  // The length-4 string keeps its embedded NUL, so the round trip must carry raw bytes and
  // newlines, not just C strings.
  sent.Set("file", "Cmd_Del").Set("content", std::string("a\0b\n", 4)).Set("took", 1234).Set("lost", false);
  Record got;
  // ASSERT stops the test here, so the checks below never read an unfilled record.
  ASSERT_TRUE(Record::FromMessage(sent.ToMessage(), got));
  EXPECT_EQ(got.Kind(), "transfer");
  EXPECT_EQ(got.Fields(), sent.Fields());
  EXPECT_EQ(got.GetInt("took"), 1234);
  // A false value reads back as "no".
  EXPECT_EQ(got.Get("lost"), "no");
  EXPECT_EQ(got.GetInt("file", -7), -7);  // not a number

  Record ignored;
  EXPECT_FALSE(Record::FromMessage({}, ignored));
  // Messages pair names with values, so an odd count fails.
  EXPECT_FALSE(Record::FromMessage({"reply", "code"}, ignored));  // a name without a value
}

TEST(SvgTextTest, MarkupAndControlCharactersCannotBreakTheDocument) {
  EXPECT_EQ(XmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
  // Newline and tab are kept, while each other control byte becomes one '?'.
  EXPECT_EQ(XmlEscape(std::string("line\nnext\ttab\x01\x1b", 15)), "line\nnext\ttab??");
  // Bytes from 0x80 up are left alone, so UTF-8 text survives.
  EXPECT_EQ(XmlEscape("R003 \xE2\x9C\x93"), "R003 \xE2\x9C\x93");  // UTF-8 passes
}

// A damaged or hostile file must not drive the terminal that shows the run.
TEST(TranscriptTest, ControlBytesReachTheTerminalOnlyAsEscapes) {
  // The explicit length keeps the trailing NUL. Tab is the only byte kept here; ESC, 0x9b, 0xff,
  // newline and NUL become lowercase \x escapes.
  EXPECT_EQ(TerminalSafe(std::string("a\tb\x1b[2J\x9b\xff\n\0", 11)), "a\tb\\x1b[2J\\x9b\\xff\\x0a\\x00");
  // Passing true lets newlines through, but a carriage return is still escaped.
  EXPECT_EQ(TerminalSafe("one\ntwo\r", true), "one\ntwo\\x0d");

  char* text = nullptr;
  size_t size = 0;
  // open_memstream sends the transcript into a growing memory buffer instead of a terminal.
  FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  {
    Transcript transcript(out, 0);
    Entry file(Entry::kTransfer);
    file.camera = "slave";
    file.peer = "master";
    file.title = "Cmd_Del.cmp\x1b]0;x\x07";
    file.detail = "[CMD] Cmd_Del\n[RESP] \x1b[31m0\n";
    transcript.Add(file);
    Entry step(Entry::kStep);
    step.camera = "master";
    step.title = "RespCmd";
    step.result = "0";
    step.detail = "read \"\x1b[1A\"\nwritten \"-1\"";
    transcript.Add(step);
  }
  // text and size are only final after fclose, and the caller must free the buffer.
  fclose(out);
  std::string shown(text, size);
  free(text);
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x07'), std::string::npos) << shown;
  // Each detail line is shown after a "| " prefix, with its escape bytes spelled out.
  EXPECT_NE(shown.find("| [RESP] \\x1b[31m0"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Cmd_Del.cmp\\x1b]0;x\\x07"), std::string::npos) << shown;
  EXPECT_NE(shown.find("read \"\\x1b[1A\"\nwritten"), std::string::npos) << shown;
}

}  // namespace
}  // namespace camsim
