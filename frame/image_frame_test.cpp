// The colours of eight counts at once are ColourOfCount's, for every count
// the rule can give: where one of the eight is negative they are left to it.
#include "frame/image_frame.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace fx {
namespace {

TEST(ImageFrame, ColoursOfEightAreEachCountsColour) {
  for (int first = -32768; first <= 32767; ++first) {
    Int16 counts[8];
    bool negative = false;
    for (int i = 0; i < 8; ++i) {
      const int count = first + i * 4099 > 32767 ? first + i * 4099 - 65536 : first + i * 4099;
      counts[i] = Int16(count);
      negative |= count < 0;
    }
    uint64_t colours = 0;
    ASSERT_EQ(ColoursOfEight(counts, colours), !negative) << first;
    if (negative) continue;
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(static_cast<int>((colours >> (8 * i)) & 0xff), ColourOfCount(counts[i]).value())
          << counts[i].value();
    }
  }
}

}  // namespace
}  // namespace fx
