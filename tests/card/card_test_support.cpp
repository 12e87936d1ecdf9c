/*
 * Builds card records whose every field is derived from a seed, compares two records field by
 * field, and gives the card fixture readers that take a file name. MakeInfo and MakeStatus zero a
 * record first and then fill it, so every text field ends in a terminator. ReadInfo and ReadStat
 * turn a name into a path in the test's directory and pass it to the manager's readers.
 */
#include "card/card_test_support.h"

#include <stdio.h>
#include <string.h>

namespace camlink_test {
namespace {

template <size_t N>
void Fill(char (&field)[N], const char* stem, int seed) {
  // snprintf cuts the text to N-1 characters and always terminates it: stem "user." with seed 10
  // gives "user.10".
  snprintf(field, N, "%s%d", stem, seed);
}

}  // namespace

_CARD_INFO MakeInfo(int seed) {
  _CARD_INFO info;
  memset(&info, 0, sizeof info);
  Fill(info.cardId, "CARD-", seed);
  Fill(info.brand, "Brand", seed);
  Fill(info.model, "Model_X", seed);
  Fill(info.firm, "v", seed);
  Fill(info.userId, "user.", seed);
  Fill(info.mount, "/media/card", seed);
  info.fd = -3 - seed;
  info.cardType = 3000000000u + static_cast<uint32_t>(seed);  // beyond signed 32-bit
  info.totalCap = 64000 + seed;
  info.support = -(7 + seed);
  info.spec = static_cast<int8_t>(-100 - seed);
  info.wrRate = 80 + seed;
  info.rdRate = 160 + seed;
  info.eol = (seed % 2) == 1;
  // seed % 8 keeps unit within 0xFFFFFFF0..0xFFFFFFF7, so the sum never wraps.
  info.unit = 0xFFFFFFF0u + static_cast<uint32_t>(seed % 8);
  info.rtCap = 4000000000u - static_cast<uint32_t>(seed);
  // hostTail gets 0xA0 to 0xAF, but ExpectSameInfo does not compare it.
  memset(info.hostTail, 0xA0 + seed % 16, sizeof info.hostTail);
  return info;
}

_CARD_STATUS MakeStatus(int seed) {
  _CARD_STATUS status;
  memset(&status, 0, sizeof status);
  status.pw = 1 + seed;
  status.op = -2 - seed;
  status.fmt = (seed % 2) == 0;
  status.wp = (seed % 2) == 1;
  status.rt = true;
  // total stays within int only while seed <= 647 (2147483647 - 2147483000); rtFree's negative
  // bound matches that limit.
  status.total = 2147483000 + seed;
  status.rtFree = -2147483000 - seed;
  status.search = (seed % 3) == 0;
  return status;
}

void ExpectSameInfo(const _CARD_INFO& e, const _CARD_INFO& a) {
  EXPECT_STREQ(e.cardId, a.cardId);
  EXPECT_STREQ(e.brand, a.brand);
  EXPECT_STREQ(e.model, a.model);
  EXPECT_STREQ(e.firm, a.firm);
  EXPECT_STREQ(e.userId, a.userId);
  EXPECT_STREQ(e.mount, a.mount);
  EXPECT_EQ(e.fd, a.fd);
  EXPECT_EQ(e.cardType, a.cardType);
  EXPECT_EQ(e.totalCap, a.totalCap);
  EXPECT_EQ(e.support, a.support);
  EXPECT_EQ(e.spec, a.spec);
  EXPECT_EQ(e.wrRate, a.wrRate);
  EXPECT_EQ(e.rdRate, a.rdRate);
  EXPECT_EQ(e.eol, a.eol);
  EXPECT_EQ(e.unit, a.unit);
  EXPECT_EQ(e.rtCap, a.rtCap);
}

void ExpectSameStatus(const _CARD_STATUS& e, const _CARD_STATUS& a) {
  EXPECT_EQ(e.pw, a.pw);
  EXPECT_EQ(e.op, a.op);
  EXPECT_EQ(e.fmt, a.fmt);
  EXPECT_EQ(e.wp, a.wp);
  EXPECT_EQ(e.rt, a.rt);
  EXPECT_EQ(e.total, a.total);
  EXPECT_EQ(e.rtFree, a.rtFree);
  EXPECT_EQ(e.search, a.search);
}

int CardTest::ReadInfo(const std::string& name, _CARD_INFO (&info)[2],
                       _CARD_STATUS (&status)[2]) {
  std::string path = Path(name);
  // The reader takes a writable char*, so it gets the buffer of this local string and not the
  // caller's name.
  return Mgr().GetExtCardInfo(&path[0], info, status);
}

int CardTest::ReadStat(const std::string& name, _CARD_STATUS (&status)[2]) {
  std::string path = Path(name);
  return Mgr().GetExtCardStat(&path[0], status);
}

}  // namespace camlink_test
