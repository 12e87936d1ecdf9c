// The chaos run's damage to a file: each fault changes exactly the byte or
// length it names, and tells whether the damage stayed inside a value (where
// no reader can notice it) or touched the file's structure.

#include <gtest/gtest.h>

#include <string>

#include "chaos/chaos_random.h"
#include "chaos/file_damage.h"

namespace camsim {
namespace {

// Ten bytes long, so in the wrap case a place of 10 + 8 must cut exactly where a place of 8 does.
const std::string kAnswer = "[RESP] 17\n";  // '1' at 7, '7' at 8, '\n' at 9

// One row of the table: a names the byte or length the fault works at, and b chooses the new byte
// when the fault needs one. Both reach ApplyDamage unchanged, and damaged and withinValue are the
// expected result.
struct DamageCase {
  const char* title;
  FaultKind kind;
  std::string content;
  uint32_t a, b;
  std::string damaged;
  bool withinValue;
};

TEST(FileDamage, EachFaultChangesWhatItNames) {
  // Neighbouring rows mark the edge of withinValue: removing one digit of "17" still leaves a
  // number, while removing the only digit of "0" leaves none. Likewise a cut at 8 keeps "1", and a
  // cut at 7 keeps no digit.
  const DamageCase cases[] = {
      {"cut between two digits", FaultKind::kTruncate, kAnswer, 8, 0, "[RESP] 1", true},
      {"cut before the number", FaultKind::kTruncate, kAnswer, 7, 0, "[RESP] ", false},
      {"cut at a line end", FaultKind::kTruncate, "[CMD] Cmd_Fmt\n[RESP] 0\n", 14, 0, "[CMD] Cmd_Fmt\n", false},
      {"place wraps round the size", FaultKind::kTruncate, kAnswer, 10 + 8, 0, "[RESP] 1", true},
      {"digit flipped to a digit", FaultKind::kFlip, kAnswer, 7, 1, "[RESP] 37\n", true},
      {"digit flipped to a letter", FaultKind::kFlip, kAnswer, 7, 63, "[RESP] q7\n", false},
      {"line end flipped", FaultKind::kFlip, kAnswer, 9, 0, "[RESP] 17\x0b", false},
      {"digit added to a number", FaultKind::kInsert, kAnswer, 9, 5, "[RESP] 175\n", true},
      {"line end added", FaultKind::kInsert, kAnswer, 3, 16, "[RE\nSP] 17\n", false},
      {"insert at the very end", FaultKind::kInsert, kAnswer, 10, 14, "[RESP] 17\n ", false},
      {"digit of two removed", FaultKind::kRemove, kAnswer, 7, 0, "[RESP] 7\n", true},
      {"the only digit removed", FaultKind::kRemove, "[RESP] 0\n", 7, 0, "[RESP] \n", false},
      {"blank removed", FaultKind::kRemove, kAnswer, 6, 0, "[RESP]17\n", false},
      {"letter of a tag removed", FaultKind::kRemove, kAnswer, 3, 0, "[REP] 17\n", false},
      {"letter of a value flipped", FaultKind::kFlip, "[CMD] Cmd_Fmt\n", 10, 2, "[CMD] Cmd_Emt\n", true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.title);
    Damage d = ApplyDamage(c.kind, c.content, c.a, c.b);
    EXPECT_EQ(d.content, c.damaged);
    EXPECT_EQ(d.withinValue, c.withinValue);
    // Every content fault must also say in words what it did.
    EXPECT_FALSE(d.what.empty());
  }
}

TEST(FileDamage, FaultsThatMoveFilesAndEmptyFilesLeaveTheBytesAlone) {
  for (FaultKind kind : {FaultKind::kNone, FaultKind::kDrop, FaultKind::kDuplicate, FaultKind::kDelay,
                         FaultKind::kReorder}) {
    SCOPED_TRACE(FaultKindName(kind));
    EXPECT_FALSE(DamagesContent(kind));
    // Places 3 and 3 lie inside kAnswer, so these kinds leave the bytes alone whatever place they
    // are given.
    Damage d = ApplyDamage(kind, kAnswer, 3, 3);
    EXPECT_EQ(d.content, kAnswer);
    EXPECT_TRUE(d.what.empty());
  }
  for (FaultKind kind : {FaultKind::kTruncate, FaultKind::kFlip, FaultKind::kRemove}) {
    SCOPED_TRACE(FaultKindName(kind));
    // Place 5 lies past the empty content, and these faults must still return it empty.
    EXPECT_EQ(ApplyDamage(kind, "", 5, 5).content, "");
  }
}

TEST(FileDamage, AFlipAlwaysChangesItsByte) {
  // With b running over more values than a byte has, the flip at place 2 must keep the length,
  // change that byte and leave every byte after it as it was.
  for (uint32_t b = 0; b < 600; ++b) {
    Damage d = ApplyDamage(FaultKind::kFlip, kAnswer, 2, b);
    ASSERT_EQ(d.content.size(), kAnswer.size());
    ASSERT_NE(d.content[2], kAnswer[2]) << "b=" << b;
    ASSERT_EQ(d.content.substr(3), kAnswer.substr(3));
  }
}

TEST(FileDamage, EveryFaultNameReadsBack) {
  for (int i = 0; i < kFaultKindCount; ++i) {
    // Walks every kind by number from 0 to kFaultKindCount - 1, so each kind must parse back from
    // its own name.
    FaultKind kind = static_cast<FaultKind>(i);
    FaultKind back = FaultKind::kNone;
    ASSERT_TRUE(ParseFaultKind(FaultKindName(kind), back)) << FaultKindName(kind);
    EXPECT_EQ(back, kind);
  }
  // A name that parses to no kind returns false and leaves the output as it was.
  FaultKind untouched = FaultKind::kFlip;
  EXPECT_FALSE(ParseFaultKind("scramble", untouched));
  EXPECT_EQ(untouched, FaultKind::kFlip);
}

// The run's draws must be the same on the 32-bit camera and on a 64-bit
// build machine, and under any standard library.
TEST(ChaosRandom, OneSeedGivesOneSequenceOnEveryMachine) {
  ChaosRandom zero(0);
  EXPECT_EQ(zero.Next(), 0xE220A8397B1DCDAFULL);  // splitmix64's first value for seed 0
  // The same seed must give the same 100 draws, and a neighbouring seed must differ in at least
  // one of them.
  ChaosRandom a(2026), b(2026), c(2027);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint64_t x = a.Next();
    ASSERT_EQ(x, b.Next());
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
}

TEST(ChaosRandom, DrawsStayBelowTheirBound) {
  ChaosRandom r(7);
  // A bound of 0 gives 0. Draws below 5 must stay below it, and 1000 of them must reach each of 0
  // to 4.
  EXPECT_EQ(r.Below(0), 0u);
  bool seen[5] = {};
  for (int i = 0; i < 1000; ++i) {
    uint32_t x = r.Below(5);
    ASSERT_LT(x, 5u);
    seen[x] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(r.Chance(0));
    EXPECT_TRUE(r.Chance(100));
  }
}

}  // namespace
}  // namespace camsim
