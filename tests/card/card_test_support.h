#ifndef CAMLINK_TESTS_CARD_CARD_TEST_SUPPORT_H_
#define CAMLINK_TESTS_CARD_CARD_TEST_SUPPORT_H_

#include <gtest/gtest.h>


#include <string>

#include "camlink/link_mgr.h"
#include "support/link_test.h"

namespace camlink_test {

// A zeroed card record filled with values derived from `seed`, so that two
// seeds give records that differ in every field. Texts hold no blanks.
_CARD_INFO MakeInfo(int seed);
_CARD_STATUS MakeStatus(int seed);

// Field-by-field comparison with a message that names the differing field.
void ExpectSameInfo(const _CARD_INFO& expected, const _CARD_INFO& actual);
void ExpectSameStatus(const _CARD_STATUS& expected, const _CARD_STATUS& actual);

// The card tests: the link fixture plus the readers called on a file of the
// exchange directory.
class CardTest : public LinkTest {
 protected:
  int ReadInfo(const std::string& name, _CARD_INFO (&info)[2], _CARD_STATUS (&status)[2]);
  int ReadStat(const std::string& name, _CARD_STATUS (&status)[2]);
};

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_CARD_CARD_TEST_SUPPORT_H_
