#ifndef CAMLINK_TESTS_CLIP_EXPECT_LOG_H_
#define CAMLINK_TESTS_CLIP_EXPECT_LOG_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/link_test.h"

namespace camlink_test {

// A message an operation logs, at its level.
struct Message {
  hostsim::LogLevel level;
  const char* text;
};

// Each message was logged exactly once under `function`.
inline void ExpectLoggedOnce(const std::string& function, const std::vector<Message>& messages) {
  for (const Message& m : messages) {
    EXPECT_EQ(LogCount(m.level, function, m.text), 1) << m.text;
  }
}

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_CLIP_EXPECT_LOG_H_
