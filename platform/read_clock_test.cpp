#include "platform/read_clock.hpp"

#include <gtest/gtest.h>

namespace fx {
namespace {

TEST(ReadClockTest, HundredthsOfFiftyOrMoreRoundUp) {
  EXPECT_EQ(FormatClock(0), "00:00:00");
  EXPECT_EQ(FormatClock(49), "00:00:00");
  EXPECT_EQ(FormatClock(50), "00:00:01");
  EXPECT_EQ(FormatClock((13 * 3600 + 59 * 60 + 59) * 100L + 50), "14:00:00");
  EXPECT_EQ(FormatClock((23 * 3600 + 59 * 60 + 59) * 100L + 99), "00:00:00");
  EXPECT_EQ(ReadClock().size(), 8u);
}

}  // namespace
}  // namespace fx
