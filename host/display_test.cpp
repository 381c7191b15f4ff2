#include "host/display.hpp"

#include <gtest/gtest.h>

namespace fx {
namespace {

// The pixel under the pointer at any window scale, up or down, and the
// nearest edge pixel for a pointer beyond the picture (a drag may leave it).
TEST(DisplayTest, PixelUnderPointer) {
  const struct {
    int x, y, scale, shrink, width, height;
    ScreenPixel pixel;
  } cases[] = {
      {0, 0, 1, 1, 640, 400, {0, 0}},           {639, 399, 1, 1, 640, 400, {639, 399}},
      {1, 1, 2, 1, 640, 400, {0, 0}},           {2, 3, 2, 1, 640, 400, {1, 1}},
      {1279, 799, 2, 1, 640, 400, {639, 399}},  {1280, 800, 2, 1, 640, 400, {639, 399}},
      {-5, -1, 2, 1, 640, 400, {0, 0}},         {5000, 200, 2, 1, 640, 400, {639, 100}},
      {8, 8, 3, 1, 640, 400, {2, 2}},           {1919, 1, 1, 2, 3840, 2400, {3838, 2}},
      {1000, 1000, 1, 3, 2000, 2000, {1999, 1999}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelUnderPointer(c.x, c.y, c.scale, c.shrink, c.width, c.height), c.pixel)
        << c.x << "," << c.y << " at scale " << c.scale << ", shrink " << c.shrink;
  }
}

}  // namespace
}  // namespace fx
