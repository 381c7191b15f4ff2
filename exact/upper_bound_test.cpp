// UpperBound's operations held to the exact results (GMP rationals): each
// at least the exact value and within a few of its last bits of it, on
// mantissas at the top of [1, 2) whose products and sums carry, on
// exponents whose gap puts one operand at, just past and far past the
// other's last bit, on zero, +∞, and the ends of the exponent range.
#include "exact/upper_bound.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "deep/orbit/big_real.hpp"
#include "formats/exact_format.hpp"

namespace fx {
namespace {

ExactReal Exactly(const UpperBound& u) {
  ExactReal q;
  mpq_set_d(q.get(), u.mantissa());
  if (u.exponent() >= 0) {
    mpq_mul_2exp(q.get(), q.get(), static_cast<mp_bitcnt_t>(u.exponent()));
  } else {
    mpq_div_2exp(q.get(), q.get(), static_cast<mp_bitcnt_t>(-u.exponent()));
  }
  return q;
}

// m·2^e exactly.
UpperBound Of(double m, long e) {
  BigReal v(53);
  mpfr_set_d(v, m, MPFR_RNDN);
  mpfr_mul_2si(v, v, e, MPFR_RNDN);
  return UpperBound::Of(v);
}

// got ≥ want, and got ≤ want·(1 + 2^-loose): a bound, and a tight one.
void ExpectTightAbove(const UpperBound& got, const ExactReal& want, int loose = 50) {
  ASSERT_FALSE(got.infinite());
  const ExactReal g = Exactly(got);
  EXPECT_TRUE(g >= want);
  ExactReal slack;
  mpq_set_ui(slack.get(), 1, 1);
  mpq_div_2exp(slack.get(), slack.get(), static_cast<mp_bitcnt_t>(loose));
  EXPECT_TRUE(g <= want + want * slack);
}

TEST(UpperBound, OperationsHoldAndStayTight) {
  const double top = 2 - 0x1p-52;
  std::vector<UpperBound> values = {UpperBound::PowerOfTwo(0), Of(top, 0), Of(1.5, 0), Of(top, 1),
                                    Of(1 + 0x1p-52, -1)};
  for (long gap : {1, 51, 52, 53, 59, 60, 61, 64, 200, 3000}) {
    values.push_back(Of(top, -gap));
    values.push_back(Of(1.25, gap));
  }
  values.push_back(Of(1.75, -100000));  // far below the doubles
  for (const UpperBound& a : values) {
    for (const UpperBound& b : values) {
      SCOPED_TRACE(testing::Message() << a.mantissa() << "·2^" << a.exponent() << ", " << b.mantissa() << "·2^"
                                      << b.exponent());
      const ExactReal qa = Exactly(a), qb = Exactly(b);
      ExpectTightAbove(a + b, qa + qb);
      ExpectTightAbove(a * b, qa * qb);
    }
    const UpperBound s = Sqrt(a);
    const ExactReal qs = Exactly(s);
    EXPECT_TRUE(qs * qs >= Exactly(a));
    EXPECT_TRUE(Exactly(a.Twice()) == 2 * Exactly(a));
    EXPECT_TRUE(a <= a + a && !(a + a <= a));
  }
}

TEST(UpperBound, ZeroInfinityAndTheRangesEnds) {
  const UpperBound zero, inf = UpperBound::Infinite(), one = UpperBound::PowerOfTwo(0);
  EXPECT_TRUE((zero + one <= one) && (one <= zero + one));
  EXPECT_TRUE((zero * inf).zero());  // a radius of 0 grows by nothing, however large |m|
  EXPECT_TRUE((one + inf).infinite() && (one * inf).infinite() && Sqrt(inf).infinite());
  EXPECT_TRUE(zero <= one && one <= inf && !(inf <= one) && !(one <= zero));
  // Past 2^±2^61: +∞ above, and below a power of two that still bounds.
  const UpperBound huge = UpperBound::PowerOfTwo(std::int64_t{1} << 61), tiny = UpperBound::PowerOfTwo(-(std::int64_t{1} << 61));
  EXPECT_TRUE((huge * huge).infinite());
  EXPECT_FALSE((tiny * tiny).zero());
  EXPECT_TRUE(tiny * tiny <= tiny && (tiny * tiny).exponent() == -(std::int64_t{1} << 61));
  // As a double, rounded up past the doubles' range.
  EXPECT_EQ(UpperBound::PowerOfTwo(5000).DoubleUp(), std::numeric_limits<double>::infinity());
  EXPECT_GT(UpperBound::PowerOfTwo(-5000).DoubleUp(), 0);
  EXPECT_EQ(Of(1.5, -3).DoubleUp(), 0.1875);
}

TEST(UpperBound, FromAndToMpfr) {
  // All ones at 200 bits rounds up to the next power of two; negative
  // values give their magnitude; tiny and huge exponents stay exact.
  BigReal v(200), back(64);
  mpfr_set_ui_2exp(v, 1, 0, MPFR_RNDN);
  mpfr_nextbelow(v);
  const struct {
    const char* what;
    long exponent;
    bool negate, below;
  } cases[] = {{"just below 1", 0, false, true},   {"just below −2^-40000", -40000, true, true},
               {"3·2^70000", 70000, false, false}, {"−3·2^-70000", -70000, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.below) {
      mpfr_set_ui_2exp(v, 1, c.exponent, MPFR_RNDN);
      mpfr_nextbelow(v);
    } else {
      mpfr_set_ui_2exp(v, 3, c.exponent, MPFR_RNDN);
    }
    if (c.negate) mpfr_neg(v, v, MPFR_RNDN);
    ExactReal exact;
    mpfr_get_q(exact.get(), v);
    const UpperBound u = UpperBound::Of(v);
    ExpectTightAbove(u, Abs(exact));
    u.To(back);
    ExactReal round_trip;
    mpfr_get_q(round_trip.get(), back);
    EXPECT_TRUE(round_trip == Exactly(u));
  }
  mpfr_set_zero(v, 1);
  EXPECT_TRUE(UpperBound::Of(v).zero());
  mpfr_set_nan(v);
  EXPECT_TRUE(UpperBound::Of(v).infinite());
}

// Sums of powers of two in any order, the largest first or last, with
// gaps at the double's last bit, past it and past 2^1000.
TEST(PowerSum, HoldsTheSumTightly) {
  const std::vector<std::vector<std::int64_t>> cases = {
      {0}, {0, 0, 0, 0, 0, 0}, {-3, 5, 5, -3}, {0, -52, -53, -54}, {-54, -53, -52, 0},
      {100, -900, -1100, 99}, {-5000, -3000, 0, -1001}, {7, -1000000, 7, 6}};
  for (const auto& exponents : cases) {
    PowerSum sum;
    ExactReal exact;
    for (std::int64_t e : exponents) {
      sum.Add(e);
      exact = exact + Exactly(UpperBound::PowerOfTwo(e));
    }
    SCOPED_TRACE(testing::Message() << exponents.size() << " terms from 2^" << exponents.front());
    // Each addition rounded up by up to two of the sum's last bits, and
    // the terms 2^1000 below the largest taken as 2^-1000 of it.
    ExpectTightAbove(sum.Bound(), exact, 48);
  }
  EXPECT_TRUE(PowerSum().Bound().zero());
}

TEST(UpperBound, NextDoubles) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v, up, down;
  } cases[] = {{0.0, 0x1p-1074, -0x1p-1074},
               {1.0, 1 + 0x1p-52, 1 - 0x1p-53},
               {-1.0, -1 + 0x1p-53, -1 - 0x1p-52},
               {0x1p-1074, 0x1p-1073, 0.0},
               {std::numeric_limits<double>::max(), inf, std::numeric_limits<double>::max() - 0x1p971},
               {inf, inf, std::numeric_limits<double>::max()}};
  for (const auto& c : cases) {
    EXPECT_EQ(NextUp(c.v), c.up) << c.v;
    EXPECT_EQ(NextDown(c.v), c.down) << c.v;
  }
}

}  // namespace
}  // namespace fx
