// The source line as a host logger declares it: a long passes unchanged; a
// narrower integer type takes every line it holds and the nearest value for
// one it does not, never a wrapped one.

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "port/host_log_line.h"

namespace {

using camlink::host::LineAs;

TEST(LogLine, TheStandInLoggerTakesTheLineAsALong) {
  EXPECT_TRUE((std::is_same<camlink::host::LogLineType, long>::value));
  for (long line : {0L, 1L, 1023L, std::numeric_limits<long>::max(),
                    std::numeric_limits<long>::min()}) {
    EXPECT_EQ(camlink::host::LogLine(line), line);
  }
}

TEST(LogLine, ANarrowerLineTypeHoldsWhatItCanAndTheNearestValueOtherwise) {
  EXPECT_EQ(LineAs<int>(1234), 1234);
  EXPECT_EQ(LineAs<short>(32767), 32767);
  EXPECT_EQ(LineAs<short>(32768), 32767);
  EXPECT_EQ(LineAs<short>(70000), 32767);  // not 4464, as a wrap would give
  EXPECT_EQ(LineAs<short>(-40000), -32768);
  EXPECT_EQ(LineAs<unsigned short>(65536), 65535u);
  EXPECT_EQ(LineAs<unsigned short>(-1), 0u);
  EXPECT_EQ(LineAs<unsigned long>(-5), 0u);
  EXPECT_EQ(LineAs<unsigned long>(std::numeric_limits<long>::max()),
            static_cast<unsigned long>(std::numeric_limits<long>::max()));
  EXPECT_EQ(LineAs<long long>(-5), -5);
}

}  // namespace
