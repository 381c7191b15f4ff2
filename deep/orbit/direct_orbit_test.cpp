// The direct loop on orbits worked out by hand, where every value is exact
// in any number of bits, and its loop head: the repeat that ends a loop
// early, and the Overflow of a loop that runs to the largest N.
#include "deep/orbit/direct_orbit.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "deep/orbit/pixel_plane.hpp"

namespace fx {
namespace {

struct Pinned {
  DeepRule rule;
  const char *x, *y;
  std::int32_t N;
  DirectCount want;
};

TEST(DirectOrbit, PinnedOrbits) {
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  const Pinned cases[] = {
      // 0, 1, 2 (x² + y² = 4 does not escape), 5: the fourth test fires.
      {DeepRule::kConnset5, "1", "0", 100, {4, false}},
      {DeepRule::kConnset5, "1", "0", 3, {0, false}},  // N too small to see it
      // 0, −2, 2, 2, ...: the repeat ends the loop, as if it ran out.
      {DeepRule::kConnset5, "-2", "0", 1000000000, {0, false}},
      {DeepRule::kConnset5, "0", "1", 1000000000, {0, false}},  // 0, i, −1 + i, −i, −1 + i
      {DeepRule::kConnset5, "-2", "0", kLargest, {0, true}},    // the repeat at the largest N
      {DeepRule::kConnset5, "1", "0", kLargest, {4, false}},
      // connset2 from c = 1: 1, 2, 5.
      {DeepRule::kConnset2, "1", "0", 100, {3, false}},
      // −1, 0, −1, ...: M = 0.
      {DeepRule::kConnset2, "-1", "0", 100, {0, false}},
      // −0.5, −0.25 (R = 0.0625, the least), then on to the fixed point: 200·M = 12.5.
      {DeepRule::kConnset2, "-0.5", "0", 100, {12, false}},
      {DeepRule::kConnset2, "-0.5", "0", 0, {800, false}},  // no iteration: M = 4
      // The Julia set of 0: from 2, x² + y² = 4, 16 (> 9 at the second test).
      {DeepRule::kFillset10, "2", "0", 100, {2, false}},
      {DeepRule::kFillset11, "2", "0", 100, {7, false}},
      {DeepRule::kFillset10, "1", "0", 100, {0, false}},
  };
  for (const Pinned& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " + " << c.y << "i, N = " << c.N);
    for (long bits : {64L, 256L}) {
      BigReal x(bits), y(bits), zero(bits);
      SetFromDecimal(x, c.x);
      SetFromDecimal(y, c.y);
      mpfr_set_zero(zero, 1);
      DirectLoop loop(c.rule, bits);
      EXPECT_EQ(loop.Count(x, y, zero, zero, c.N), c.want);
    }
  }
}

// A point that escapes after some thirty-five thousand iterations: N and
// the count beyond 32767.
TEST(DirectOrbit, CountBeyondSixteenBits) {
  BigReal x(128), y(128), zero(128);
  SetFromDecimal(x, "0.250000008");
  mpfr_set_zero(y, 1);
  mpfr_set_zero(zero, 1);
  DirectLoop loop(DeepRule::kConnset5, 128);
  const DirectCount got = loop.Count(x, y, zero, zero, 100000);
  EXPECT_FALSE(got.overflow);
  EXPECT_GT(got.count, 32767);
  EXPECT_LT(got.count, 100000);
}

// The frame's points: dx = (Xmax − Xmin)/(WX − 1), x0 = J·dx + Xmin,
// y0 = Ymax − I·dy, each rounded once.
TEST(PixelPlane, PointsAsTheFrameHasThem) {
  DeepView view{.rule = DeepRule::kConnset5, .bits = 64, .WX = 3, .WY = 4, .Xmin = "-1", .Xmax = "1", .Ymin = "0",
                .Ymax = "1"};
  const PixelPlane plane(view);
  EXPECT_EQ(mpfr_get_d(plane.X0(2), MPFR_RNDN), 1.0);
  EXPECT_EQ(mpfr_get_d(plane.Y0(0), MPFR_RNDN), 1.0);
  // dy = 1/3 rounded to 64 bits; y0 of row 3 = 1 − 3·dy, each rounded.
  BigReal dy(64), t(64);
  mpfr_set_ui(dy, 1, MPFR_RNDN);
  mpfr_div_ui(dy, dy, 3, MPFR_RNDN);
  mpfr_mul_ui(t, dy, 3, MPFR_RNDN);
  mpfr_ui_sub(t, 1, t, MPFR_RNDN);
  EXPECT_TRUE(mpfr_equal_p(plane.Y0(3), t));
  DeepView bad = view;
  bad.Xmin = std::string(1, 'x');  // not a number
  EXPECT_THROW(PixelPlane{bad}, std::invalid_argument);
}

}  // namespace
}  // namespace fx
