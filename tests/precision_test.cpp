// The wider number formats against the direct evaluation of the formulas:
// counts pinned by hand where every value is exact, z² + c against a loop
// written here in the format's own terms (plain double and long double
// arithmetic, MPFR's functions at 256 bits), deep views whose columns the
// machine's singles cannot tell apart, and counts past 32767.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <string>
#include <vector>

#include "connset/connset.hpp"
#include "fillset/fillset.hpp"
#include "formats/bits_format.hpp"
#include "formats/ieee_format.hpp"
#include "frame/pixel_walk.hpp"
#include "platform/test_support.hpp"
#include "rootbasin/rootbasin.hpp"

namespace fx {
namespace {

template <class F>
typename F::Real Value(const char* text) {
  return *F::Parse(text);
}

// Orbits of few bits, exact in every format: c = 1 (0, 1, 2, 5), c = 2i
// (0, 2i, −4 + 2i), c = −2 and i (they stay), c = −1 (−1, 0, −1, …); Newton's
// method at the root 1 itself.
template <class F>
void PinnedCounts() {
  const auto R = [](const char* t) { return Value<F>(t); };
  const typename F::Int N = 100000;  // past the machine's 32767
  EXPECT_EQ(Connset5Of<F>{}.PointCount(R("1"), R("0"), N).value(), 4);
  EXPECT_EQ(Connset5Of<F>{}.PointCountFast(R("0"), R("2"), N).value(), 3);
  EXPECT_EQ(Connset5Of<F>{}.PointCountFast(R("-2"), R("0"), N).value(), 0);
  EXPECT_EQ(Connset5Of<F>{}.PointCountFast(R("0"), R("1"), N).value(), 0);
  EXPECT_EQ(Connset1Of<F>{}.PointCount(R("1"), R("0"), N).value(), 4);  // 0, 1, 2, 65
  EXPECT_EQ(Connset4Of<F>{}.PointCountFast(R("-1"), R("0"), N).value(), 2);  // R = 0 at iteration 2
  EXPECT_EQ(Connset4Of<F>{}.PointCountFast(R("0"), R("1"), N).value(), 1);   // i, −1 + i, −i, …
  EXPECT_EQ(Connset2Of<F>{}.PointCountFast(R("-1"), R("0"), N).value(), 0);  // 200 × M, M = 0
  EXPECT_EQ(Connset2Of<F>{}.PointCountFast(R("0"), R("1"), N).value(), 200);
  Rootbasin4Of<F> newton;
  newton.SecondPrecomputation();
  EXPECT_EQ(newton.PointCount(R("1"), R("0"), N).value(), 7);
  Rootbasin2Of<F> newton2;
  newton2.SecondPrecomputation();
  EXPECT_EQ(newton2.PointCount(R("1"), R("0"), N).value(), 2);  // arrived in iteration 1
}

TEST(PrecisionTest, CountsPinnedByHand) {
  PinnedCounts<DoubleFormat>();
  SetBitsPrecision(256);
  PinnedCounts<BitsFormat>();
}

// connset5's loop in plain arithmetic of T, every name and intermediate a T.
template <class T>
long DirectConnset5(T cx, T cy, long N) {
  T x = 0, y = 0;
  for (long k = 1; k <= N; ++k) {
    const T X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) return k;
    y = (2 * x) * y + cy;
    x = (X2 - Y2) + cx;
  }
  return 0;
}

// The same in MPFR's functions at the numbers' precision.
long DirectConnset5(mpfr_srcptr cx, mpfr_srcptr cy, long N) {
  const mpfr_prec_t bits = mpfr_get_prec(cx);
  mpfr_t x, y, X2, Y2, s;
  for (mpfr_ptr v : {x, y, X2, Y2, s}) mpfr_init2(v, bits), mpfr_set_zero(v, 1);
  long count = 0;
  for (long k = 1; k <= N && count == 0; ++k) {
    mpfr_mul(X2, x, x, MPFR_RNDN);
    mpfr_mul(Y2, y, y, MPFR_RNDN);
    mpfr_add(s, X2, Y2, MPFR_RNDN);
    if (mpfr_cmp_si(s, 4) > 0) {
      count = k;
      break;
    }
    mpfr_mul_si(s, x, 2, MPFR_RNDN);
    mpfr_mul(s, s, y, MPFR_RNDN);
    mpfr_add(y, s, cy, MPFR_RNDN);
    mpfr_sub(s, X2, Y2, MPFR_RNDN);
    mpfr_add(x, s, cx, MPFR_RNDN);
  }
  for (mpfr_ptr v : {x, y, X2, Y2, s}) mpfr_clear(v);
  return count;
}

// A WX-column row of a view `width` wide about (cx, cy) in format F: its
// points x0 as the frame computes them.
template <class F>
std::vector<typename F::Real> RowPoints(const char* cx, const char* width, int WX) {
  using Real = typename F::Real;
  const Real c = Value<F>(cx), w = Value<F>(width);
  const fx::Real half = 0.5f;
  const Real Xmin = c - w * half, Xmax = c + w * half;
  const PixelSpacingOf<F> spacing = SpacingIn<F>(Int16(WX), Int16(2), Xmin, Xmax, Xmin, Xmax);
  std::vector<Real> x0s;
  for (int J = 0; J < WX; ++J) x0s.push_back(ColumnX0(spacing, Int16(J)));
  return x0s;
}

template <class F>
int DistinctNeighbours(const std::vector<typename F::Real>& x0s) {
  int distinct = 0;
  for (size_t J = 1; J < x0s.size(); ++J) distinct += !F::Same(x0s[J - 1], x0s[J]);
  return distinct;
}

constexpr const char* kSeahorse = "-0.743643887037151";
constexpr const char* kSeahorseY = "0.131825904205330";

TEST(PrecisionTest, DeepViewsTellNeighbouringColumnsApart) {
  // 1e-12 wide: one single for all 16 columns, sixteen doubles.
  EXPECT_EQ(DistinctNeighbours<SingleFormat>(RowPoints<SingleFormat>(kSeahorse, "1e-12", 16)), 0);
  const auto doubles = RowPoints<DoubleFormat>(kSeahorse, "1e-12", 16);
  EXPECT_EQ(DistinctNeighbours<DoubleFormat>(doubles), 15);
  // Every pixel of that row as connset5 counts it is the direct loop's.
  const DoubleFormat::Real y0 = Value<DoubleFormat>(kSeahorseY);
  for (const auto& x0 : doubles) {
    EXPECT_EQ(Connset5Of<DoubleFormat>{}.PointCountFast(x0, y0, 5000).value(),
              DirectConnset5(x0.value(), y0.value(), 5000));
  }
  // 1e-40 wide: no double between the columns, 256 bits for each.
  EXPECT_EQ(DistinctNeighbours<DoubleFormat>(RowPoints<DoubleFormat>(kSeahorse, "1e-40", 16)), 0);
  SetBitsPrecision(256);
  const auto bits = RowPoints<BitsFormat>(kSeahorse, "1e-40", 16);
  EXPECT_EQ(DistinctNeighbours<BitsFormat>(bits), 15);
  const BitsReal by0 = Value<BitsFormat>(kSeahorseY);
  for (size_t J = 0; J < bits.size(); J += 5) {
    EXPECT_EQ(Connset5Of<BitsFormat>{}.PointCountFast(bits[J], by0, 3000).value(),
              DirectConnset5(bits[J].get(), by0.get(), 3000));
  }
}

TEST(PrecisionTest, ExtendedIsTheDirectLoopOfLongDoubles) {
  const auto x0s = RowPoints<ExtendedFormat>(kSeahorse, "1e-15", 12);
  EXPECT_EQ(DistinctNeighbours<ExtendedFormat>(x0s), 11);
  const ExtendedFormat::Real y0 = Value<ExtendedFormat>(kSeahorseY);
  for (const auto& x0 : x0s) {
    EXPECT_EQ(Connset5Of<ExtendedFormat>{}.PointCountFast(x0, y0, 8000).value(),
              DirectConnset5(x0.value(), y0.value(), 8000));
  }
}

// c = 1/4 + 2^-30 creeps past the fixed point 1/2 for about π·2^15 iterations.
TEST(PrecisionTest, CountsPastTheMachinesLargestInteger) {
  const DoubleFormat::Real c = DoubleFormat::Real(0.25f) + Real::FromBits(0x30800000);  // 2^-30
  const int count = Connset5Of<DoubleFormat>{}.PointCountFast(c, 0, 1000000).value();
  EXPECT_GT(count, 32767);
  EXPECT_EQ(count, DirectConnset5(c.value(), 0.0, 1000000));
  EXPECT_EQ(Connset5Of<DoubleFormat>{}.PointCount(c, 0, 1000000).value(), count);
  // The colour of such a count, as of any: (count − 1) mod 14 + 1.
  EXPECT_EQ(ColourOfCount(Int32(count)).value(), (count - 1) % 14 + 1);
}

// On the chaotic stretch of the real axis an orbit of doubles comes ever
// closer to 0 now and then: here last after 2^24 iterations, which a
// single could not even count to.
TEST(PrecisionTest, ConnsetFourKeepsAClosestIterationPastTwoToTheTwentyFour) {
  const double c = -1.9352;
  const long N = 1L << 25;
  double x = c, M = 4;
  long closest = 0;
  for (long k = 1; k <= N; ++k) {
    const double X2 = x * x, R = X2 + 0.0;
    if (R > 4) break;
    if (R < M) M = R, closest = k;
    x = (X2 - 0.0) + c;
  }
  ASSERT_GT(closest, 1L << 24);
  EXPECT_EQ(Connset4Of<DoubleFormat>{}.PointCountFast(Value<DoubleFormat>("-1.9352"), 0, Int32(N)).value(),
            closest);
}

TEST(PrecisionTest, TheCounterOverflowsPastItsLargestValue) {
  // c = −1 repeats at once; at the largest N the loop's counter would step
  // past 2147483647 after its last iteration, which the repeat check raises.
  EXPECT_EQ(testing::ErrorKindOf(
                [] { Connset5Of<DoubleFormat>{}.PointCountFast(-1, 0, Int32(2147483647)); }),
            ErrorKind::Overflow);
  EXPECT_EQ(Connset5Of<DoubleFormat>{}.PointCountFast(-1, 0, Int32(2147483646)).value(), 0);
  SetBitsPrecision(128);
  EXPECT_EQ(testing::ErrorKindOf(
                [] { Connset4Of<BitsFormat>{}.PointCountFast(-1, 0, Int32(2147483647)); }),
            ErrorKind::Overflow);
}

}  // namespace
}  // namespace fx
