// The complex ball's step holds the exact step z² + c of every point of
// its ball: checked exactly (GMP rationals) at the ball's edge and middle,
// on values that cancel, that round at the last bit, that sit at the
// bottom of the exponent range, and on exact ones, whose radius stays 0;
// and its bounds of |z|² hold every point's.
#include "exact/ball.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/exact_format.hpp"

namespace fx {
namespace {

ExactReal Of(mpfr_srcptr v) {
  ExactReal q;
  mpfr_get_q(q.get(), v);
  return q;
}

struct Point {
  ExactReal x, y;
};

// Points of the ball |z − m| ≤ r: its middle and eight on its edge, at
// rational points of the circle ((1 − t²)/(1 + t²), 2t/(1 + t²)).
std::vector<Point> PointsOf(const ComplexBall& b) {
  const ExactReal mx = Of(b.x()), my = Of(b.y()), r = Of(b.r());
  std::vector<Point> points{{mx, my}};
  for (int k = -2; k <= 2; ++k) {
    const ExactReal t = ExactReal(k) / 3, d = 1 + t * t;
    const ExactReal cx = (1 - t * t) / d, cy = 2 * t / d;
    points.push_back({mx + r * cx, my + r * cy});
    points.push_back({mx - r * cx, my - r * cy});
  }
  return points;
}

bool Within(const ComplexBall& b, const Point& p) {
  if (!mpfr_number_p(b.r())) return true;
  const ExactReal dx = p.x - Of(b.x()), dy = p.y - Of(b.y()), r = Of(b.r());
  return dx * dx + dy * dy <= r * r;
}

ExactReal Dec(const std::string& t) { return *ExactFormat::Parse(t); }

ExactReal OfDouble(double d) {
  ExactReal q;
  mpq_set_d(q.get(), d);
  return q;
}

TEST(ComplexBall, StepHoldsEveryPointsStep) {
  std::mt19937_64 g(31);
  std::uniform_int_distribution<int> digit(0, 9);
  auto random_decimal = [&](int digits) {
    std::string s = digit(g) % 2 ? "-0." : "0.";
    for (int i = 0; i < digits; ++i) s.push_back(static_cast<char>('0' + digit(g)));
    return s;
  };
  const mpfr_prec_t bits = 64;
  // Exact binary points (radius 0), rounded decimals (the ties 1.2 + 1.6i,
  // 1.8 + 2.4i among them), points that cancel in x² − y², and random ones
  // stepped a few times, whose radii are many ulps.
  std::vector<std::pair<std::string, std::string>> starts = {
      {"-2", "0"}, {"0.5", "0.25"}, {"1.2", "1.6"}, {"1.8", "2.4"}, {"0.1", "0.1"}, {"1e-300", "-1e-300"}};
  for (int i = 0; i < 12; ++i) starts.push_back({random_decimal(30), random_decimal(30)});
  const std::pair<std::string, std::string> constants[] = {{"0", "0"}, {"-0.75", "0.1"}, {"0.3", "-0.5"}};
  for (const auto& [sx, sy] : starts) {
    for (const auto& [cx, cy] : constants) {
      ComplexBall z(bits), c(bits);
      z.Set(Dec(sx).get(), Dec(sy).get());
      c.Set(Dec(cx).get(), Dec(cy).get());
      std::vector<Point> points = PointsOf(z);
      // The exact points themselves are within the rounded ball.
      ASSERT_TRUE(Within(z, {Dec(sx), Dec(sy)}));
      const ExactReal ecx = Dec(cx), ecy = Dec(cy);
      for (int step = 0; step < 4; ++step) {
        BigReal lo(bits), hi(bits);
        z.SquareBounds(lo, hi);
        for (const Point& p : points) {
          const ExactReal R = p.x * p.x + p.y * p.y;
          ASSERT_TRUE(Of(lo) <= R && R <= Of(hi));
        }
        z.StepSquarePlus(c);
        // Each point's exact step, with the exact constant: within the new ball.
        for (Point& p : points) {
          const ExactReal nx = p.x * p.x - p.y * p.y + ecx, ny = 2 * p.x * p.y + ecy;
          p = {nx, ny};
          ASSERT_TRUE(Within(z, p)) << sx << " + " << sy << "i, step " << step;
        }
        // And the ball's own edge, from here on.
        points = PointsOf(z);
      }
    }
  }
}

TEST(ComplexBall, ExactStaysExact) {
  ComplexBall z(64), c(64);
  z.Set(ExactReal(0).get(), ExactReal(0).get());
  c.Set(ExactReal(-2).get(), ExactReal(0).get());
  BigReal lo(64), hi(64);
  for (int k = 0; k < 5; ++k) {
    z.SquareBounds(lo, hi);
    z.StepSquarePlus(c);  // 0, −2, 2, 2, ...
  }
  EXPECT_TRUE(z.exact());
  z.SquareBounds(lo, hi);
  EXPECT_EQ(mpfr_cmp_ui(lo, 4), 0);
  EXPECT_EQ(mpfr_cmp_ui(hi, 4), 0);
}

// At the bottom of the exponent range the squares flush to zero or the
// least number: the bounds still hold the exact values.
TEST(ComplexBall, HoldsAtTheBottomOfTheRange) {
  const mpfr_exp_t emin = mpfr_get_emin();
  mpfr_set_emin(-1000);
  {
    ComplexBall z(64), c(64);
    ExactReal t;
    mpq_set_ui(t.get(), 3, 1);
    mpz_mul_2exp(mpq_denref(t.get()), mpq_denref(t.get()), 520);  // 3·2^-520
    z.Set(t.get(), t.get());
    c.Set(ExactReal(0).get(), ExactReal(0).get());
    BigReal lo(64), hi(64);
    z.SquareBounds(lo, hi);
    EXPECT_TRUE(Of(lo) <= 2 * t * t && 2 * t * t <= Of(hi));
    z.StepSquarePlus(c);  // (0, 18·2^-1040): below the range
    EXPECT_FALSE(z.exact());
    EXPECT_TRUE(Within(z, {ExactReal(0), 2 * t * t}));
  }
  mpfr_set_emin(emin);
}

// A ball near 0, far below the doubles' range: its radius grows by its
// own |2m|, not by a bound of it the doubles' range sets. From z =
// 2^-1000/3 (rounded at 3200 bits, so a radius of about 2^-4200) under
// c = 0 (exact), two steps leave a radius of about 2^-7200 (each step
// |2m| ≈ 2^-1000 and then 2^-2000 times it, and the roundings below that);
// grown by 2·2^-480 a step, as a bound of |m| from the doubles' range
// alone would have it, it would be some 2^-5200.
TEST(ComplexBall, GrowsByItsOwnSizeNearZero) {
  ComplexBall z(3200), c(3200);
  ExactReal x;
  mpq_set_ui(x.get(), 1, 3), mpz_mul_2exp(mpq_denref(x.get()), mpq_denref(x.get()), 1000);
  z.Set(x.get(), ExactReal(0).get());
  c.Set(ExactReal(0).get(), ExactReal(0).get());
  BigReal lo(64), hi(64);
  for (int k = 0; k < 2; ++k) {
    z.SquareBounds(lo, hi);
    z.StepSquarePlus(c);
  }
  ASSERT_TRUE(mpfr_number_p(z.r()));
  EXPECT_LT(mpfr_get_exp(z.r()), -7000);
  ExactReal exact = x * x;
  exact = exact * exact;
  EXPECT_TRUE(Within(z, {exact, ExactReal(0)}));
}

// The doubles' test claims only what holds at every point of the ball,
// and leaves to the ball's bits the |z|² within their reach of the limit:
// exactly 4, 4 ± 2^-60, the decimal tie 1.2 + 1.6i rounded, and wide disks
// across the limit.
TEST(ComplexBall, QuickSideHoldsEveryPoint) {
  const mpfr_prec_t bits = 128;
  ExactReal tiny;
  mpq_set_ui(tiny.get(), 1, 1);
  mpq_div_2exp(tiny.get(), tiny.get(), 60);
  BigReal wide(kRadiusBits);
  mpfr_set_d(wide, 0.25, MPFR_RNDN);
  const struct {
    ExactReal x, y;
    bool disk;  // a disk of radius 1/4 about the point
    ComplexBall::Side want;
  } cases[] = {
      {ExactReal(2), ExactReal(0), false, ComplexBall::Side::kUnknown},
      {2 + tiny, ExactReal(0), false, ComplexBall::Side::kUnknown},
      {2 - tiny, ExactReal(0), false, ComplexBall::Side::kUnknown},
      {Dec("1.2"), Dec("1.6"), false, ComplexBall::Side::kUnknown},
      {Dec("1.2"), Dec("-1.5"), false, ComplexBall::Side::kWithin},
      {ExactReal(3), ExactReal(0), false, ComplexBall::Side::kAbove},
      {Dec("1.9"), ExactReal(0), true, ComplexBall::Side::kUnknown},
      {Dec("1.5"), ExactReal(0), true, ComplexBall::Side::kWithin},
      {Dec("2.3"), Dec("0.1"), true, ComplexBall::Side::kAbove},
  };
  for (const auto& c : cases) {
    ComplexBall z(bits), disk(bits);
    z.Set(c.x.get(), c.y.get());
    if (c.disk) {
      disk.SetDisk(z, wide);
      z.SetDisk(disk, wide);
    }
    const ComplexBall::Side side = z.QuickSide(4);
    EXPECT_EQ(side, c.want);
    for (const Point& p : PointsOf(z)) {
      const ExactReal R = p.x * p.x + p.y * p.y;
      EXPECT_FALSE(side == ComplexBall::Side::kAbove && R <= 4);
      EXPECT_FALSE(side == ComplexBall::Side::kWithin && R > 4);
      EXPECT_TRUE(OfDouble(z.quick_lo()) <= R);
    }
    // Where the doubles leave it, the ball's bits decide the exact ones.
    BigReal lo(bits), hi(bits);
    z.FullBounds(lo, hi);
    if (z.exact()) {
      const ExactReal R = c.x * c.x + c.y * c.y;
      EXPECT_TRUE(Of(lo) <= R && R <= Of(hi));
      EXPECT_TRUE(R > 4 ? mpfr_cmp_ui(lo, 4) > 0 : mpfr_cmp_ui(hi, 4) <= 0);
    }
  }
}

// Along random orbits, steps of the ball whose radius is many ulps: the
// doubles' test claims nothing the ball's points contradict.
TEST(ComplexBall, QuickSideAlongOrbits) {
  std::mt19937_64 g(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int decided = 0;
  for (int i = 0; i < 40; ++i) {
    ComplexBall z(64), c(64);
    const ExactReal cx = OfDouble(u(g) * 1.2 - 0.5), cy = OfDouble(u(g) * 1.2);
    z.Set(ExactReal(0).get(), ExactReal(0).get());
    c.Set((cx + Dec("0.1") / 3).get(), cy.get());  // not binary: a radius from the start
    for (int step = 0; step < 12; ++step) {
      const ComplexBall::Side side = z.QuickSide(4);
      for (const Point& p : PointsOf(z)) {
        const ExactReal R = p.x * p.x + p.y * p.y;
        ASSERT_FALSE(side == ComplexBall::Side::kAbove && R <= 4);
        ASSERT_FALSE(side == ComplexBall::Side::kWithin && R > 4);
      }
      if (side != ComplexBall::Side::kWithin) break;
      ++decided;
      z.StepSquarePlus(c);
    }
  }
  EXPECT_GT(decided, 100);  // the orbits stayed long enough to be tested
}

}  // namespace
}  // namespace fx
