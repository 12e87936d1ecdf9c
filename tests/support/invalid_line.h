#ifndef CAMLINK_TESTS_SUPPORT_INVALID_LINE_H_
#define CAMLINK_TESTS_SUPPORT_INVALID_LINE_H_

#include <gtest/gtest.h>

#include <string>

#include "support/link_test.h"

namespace camlink_test {

// A reader warned once under `function` that `line` is invalid; with an empty
// `line`, no reader warned of any invalid line.
inline void ExpectInvalidLineWarning(const std::string& function, const std::string& line) {
  if (line.empty()) {
    EXPECT_EQ(hostsim::SimLog::CountContaining("Invalid line"), 0);
  } else {
    EXPECT_EQ(LogCount(hostsim::kWarn, function, "Invalid line(" + line + ")"), 1) << line;
  }
}

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_INVALID_LINE_H_
