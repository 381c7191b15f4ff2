// The series held to the direct loop where it is weakest: on the edge of
// its disc, |u|₁ = 1, where its terms are all at their largest, at every
// step it skips, in every format, with the share of its bound the distance
// takes printed (a bound without the coefficients' rounding, or with half
// the growth, fails here; the degrees dropped stay below the rounding by
// the series' own stop). Each case is a source at its worst: a long
// skip (rounding and truncation piling up for thousands of steps), a
// reference that passes close to 0 every other step, the Julia sets' start at
// the offset without the offset added each step, connset2's start one
// index on, a view 1e-100 wide, one 1e-80 wide whose double-words flush,
// and one below the doubles.
#include "deep/series_skip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/direct_orbit.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/orbit/upward_rounding.hpp"

namespace fx {
namespace {

struct Case {
  const char* name;
  DeepRule rule;
  long bits;
  const char *sx, *sy;  // the reference's start (connset5: 0)
  const char *cx, *cy;  // its constant
  int rho_exp;          // the disc: |x|₁ ≤ 2^rho_exp
  std::int32_t N;
  std::int64_t shortest;  // the least the double series must skip
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"seahorse 1e-20", DeepRule::kConnset5, 128, "0", "0", "-0.743643887037158704752191506114774",
       "0.131825904205311970493132056385139", -66, 20000, 7000},
      {"seahorse 1e-20, connset2", DeepRule::kConnset2, 128, "-0.743643887037158704752191506114774",
       "0.131825904205311970493132056385139", "-0.743643887037158704752191506114774",
       "0.131825904205311970493132056385139", -66, 20000, 7000},
      // Shallow and with many bits: the double-words' own rounding, not
      // the direct loop's, is what their bound must cover.
      {"seahorse 1e-8, 256 bits", DeepRule::kConnset5, 256, "0", "0", "-0.743643887037158704752191506114774",
       "0.131825904205311970493132056385139", -27, 20000, 30},
      // In the copy of period 2 about −1, whose orbits come close to 0 every
      // other step.
      {"period-2 copy near -1, 1e-16", DeepRule::kConnset5, 128, "0", "0", "-1.0000000001", "0", -53, 5000, 40},
      {"tip 1e-100", DeepRule::kConnset5, 384, "0", "0", "0", "1", -332, 3000, 200},
      // Where the double-words' coefficients past the first fall below
      // their floor and are flushed, every step.
      {"tip 1e-80", DeepRule::kConnset5, 320, "0", "0", "0", "1", -266, 3000, 150},
      {"rabbit at 0, 1e-12", DeepRule::kFillset10, 96, "0", "0", "-0.123", "0.745", -40, 500, 20},
      {"tip 1e-320, below the doubles", DeepRule::kConnset5, 1200, "0", "0", "0", "1", -1063, 3000, 0},
  };
  return cases;
}

// The series of each format, its values' type V and its bounds' T.
template <class V>
struct FormatOf {
  using Skip = SeriesSkip<V>;
  using T = V;
  static V Of(T x) { return x; }
  static void Exactly(mpfr_ptr to, V v) { mpfr_set_ld(to, v, MPFR_RNDN); }
  static constexpr const char* kName = std::is_same_v<V, double> ? "double" : "extended";
};
template <>
struct FormatOf<dw::DoubleWord> {
  using Skip = DoubleWordSkip;
  using T = double;
  static dw::DoubleWord Of(double x) { return {x, 0}; }
  // Exact at the distance's precision (the two parts lie within 2^1100).
  static void Exactly(mpfr_ptr to, dw::DoubleWord v) {
    mpfr_set_d(to, v.hi, MPFR_RNDN);
    mpfr_add_d(to, to, v.lo, MPFR_RNDN);
  }
  static constexpr const char* kName = "double-word";
};

// |z_D − (Z + (a, b))| with its magnitude rounded up: the first
// difference is exact (both of the view's bits, within 2^2000 of each
// other's scale), the second rounded away from 0.
template <class V>
long double DistanceUp(mpfr_srcptr zx, mpfr_srcptr zy, mpfr_srcptr Zx, mpfr_srcptr Zy, V a, V b, long bits) {
  const mpfr_prec_t p = 4 * bits + 2000;
  BigReal dx(p), dy(p), t(p);
  mpfr_sub(dx, zx, Zx, MPFR_RNDN);
  FormatOf<V>::Exactly(t, a);
  mpfr_sub(dx, dx, t, MPFR_RNDA);
  mpfr_sub(dy, zy, Zy, MPFR_RNDN);
  FormatOf<V>::Exactly(t, b);
  mpfr_sub(dy, dy, t, MPFR_RNDA);
  mpfr_hypot(t, dx, dy, MPFR_RNDU);
  return mpfr_get_ld(t, MPFR_RNDU);
}

template <class V>
void HoldsOnTheEdge(const Case& c) {
  using F = FormatOf<V>;
  using T = typename F::T;
  const unsigned L = EscapeLimit(c.rule);
  const bool julia = IsJulia(c.rule), from_start = c.rule != DeepRule::kConnset5;
  BigReal sx(c.bits), sy(c.bits), cx(c.bits), cy(c.bits);
  mpfr_set_str(sx, c.sx, 10, MPFR_RNDN), mpfr_set_str(sy, c.sy, 10, MPFR_RNDN);
  mpfr_set_str(cx, c.cx, 10, MPFR_RNDN), mpfr_set_str(cy, c.cy, 10, MPFR_RNDN);
  const double c1 = std::fabs(mpfr_get_d(cx, MPFR_RNDA)) + std::fabs(mpfr_get_d(cy, MPFR_RNDA)) + 1e-3;
  const ViewBounds vb = BoundsOf(c.bits, L, c1);
  // connset2 starts at its point: the orbit of 0 one index on.
  BigReal zero(c.bits);
  mpfr_set_zero(zero, 1);
  const bool at_c = c.rule == DeepRule::kConnset2;
  ReferenceRoom room{SIZE_MAX};
  const ReferenceOrbit orbit(at_c ? zero : sx, at_c ? zero : sy, cx, cy, L, c.N, true, vb, room);
  const T rho = std::ldexp(T{1}, c.rho_exp);
  // Just below ρ, so that the series takes ρ itself: the edge |u|₁ = 1.
  const std::int64_t m0 = at_c ? orbit.After(0) : 0;
  const typename F::Skip skip(orbit, m0, !julia, from_start, rho * T(0.75), c.N, vb, true);
  // The extended series reaches the view below the doubles too, and the
  // double-words' none narrower than theirs.
  const bool wide = std::is_same_v<V, long double>;
  const bool words_reach = !std::is_same_v<V, dw::DoubleWord> || rho * 0.75 >= DoubleWordSkip::kNarrowest;
  const std::int64_t shortest =
      !words_reach ? 0 : wide ? std::max<std::int64_t>(c.shortest, 1) : c.shortest;
  EXPECT_GE(skip.skipped(), shortest);
  if (skip.skipped() == 0) return;
  const double edge[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.5, 0.5}, {-0.25, 0.75}, {0.75, -0.25}};
  double worst = 0;  // the largest share of its bound a distance took
  for (const auto& u : edge) {
    const V px = F::Of(rho * T(u[0])), py = F::Of(rho * T(u[1]));
    const T rx = rho * T(u[0]), ry = rho * T(u[1]);
    // The pixel's own start and constant, exact in the view's bits.
    BigReal qx(c.bits), qy(c.bits);
    mpfr_set_ld(qx, rx, MPFR_RNDN), mpfr_set_ld(qy, ry, MPFR_RNDN);
    BigReal ox(c.bits), oy(c.bits);
    DirectOrbit direct(c.rule, c.bits);
    if (julia) {
      mpfr_add(ox, sx, qx, MPFR_RNDN), mpfr_add(oy, sy, qy, MPFR_RNDN);
      direct.StartAt(ox, oy, cx, cy);
    } else {
      mpfr_add(ox, cx, qx, MPFR_RNDN), mpfr_add(oy, cy, qy, MPFR_RNDN);
      direct.StartAt(at_c ? ox : zero, at_c ? oy : zero, ox, oy);
    }
    for (std::int64_t j = 0, m = m0; j <= skip.skipped(); ++j, m = orbit.After(m)) {
      decltype(skip.At(j, px, py, 0)) at;
      {
        UpwardRounding up;
        at = skip.At(j, px, py, 0);
      }
      const long double d = DistanceUp(direct.x(), direct.y(), orbit.ExactX(m), orbit.ExactY(m), at.a, at.b, c.bits);
      ASSERT_LE(d, static_cast<long double>(at.E)) << "u = (" << u[0] << ", " << u[1] << "), step " << j;
      if (at.E > 0) worst = std::max(worst, static_cast<double>(d / static_cast<long double>(at.E)));
      if (j == skip.skipped()) break;
      ASSERT_FALSE(direct.Test()) << "a skipped test fires at step " << j;
      if (at_c) {
        ASSERT_GE(mpfr_cmp_ld(direct.M(), skip.MLow(j + 1)), 0);
        ASSERT_LE(mpfr_cmp_ld(direct.M(), skip.MHigh(j + 1)), 0);
      }
      direct.Step();
    }
  }
  std::printf("  %-32s %-11s skips %6lld, distance up to %.2g of its bound\n", c.name, F::kName,
              static_cast<long long>(skip.skipped()), worst);
}

// The lanes' start (AtEight) against At, bit for bit, at every step kept:
// points on the edge and past it with their error (where R is taken at
// 1), at 0 and −0, far inside, and subnormal offsets.
TEST(SeriesSkip, EightAtOnceAreAtBitForBit) {
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512dq")) GTEST_SKIP() << "no AVX-512 here";
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const unsigned L = EscapeLimit(c.rule);
    BigReal sx(c.bits), sy(c.bits), cx(c.bits), cy(c.bits);
    mpfr_set_str(sx, c.sx, 10, MPFR_RNDN), mpfr_set_str(sy, c.sy, 10, MPFR_RNDN);
    mpfr_set_str(cx, c.cx, 10, MPFR_RNDN), mpfr_set_str(cy, c.cy, 10, MPFR_RNDN);
    const ViewBounds vb = BoundsOf(c.bits, L, 4);
    ReferenceRoom room{SIZE_MAX};
    const ReferenceOrbit orbit(sx, sy, cx, cy, L, c.N, true, vb, room);
    const double rho = std::ldexp(1.0, c.rho_exp);
    const SeriesSkip<double> skip(orbit, 0, !IsJulia(c.rule), c.rule != DeepRule::kConnset5, rho * 0.75, c.N, vb, true);
    if (skip.skipped() == 0) continue;
    const double u[][2] = {{1, 0},  {-0.5, -0.5}, {0, 0},      {-0.0, 0},  {0.25, -0.75}, {1e-3, 2e-3},
                           {0, -1}, {0x1p-1070, 0}, {-0.3, 0.1}, {0.9, 0.1}, {0.7, -0.3},   {-1, -0.0}};
    const double errs[] = {0, rho * 0x1p-40, rho * 0.5, 0x1p-1074};
    UpwardRounding up;
    for (std::int64_t j : {std::int64_t{0}, skip.skipped() / 2, skip.skipped()}) {
      for (double err : errs) {
        double p[8], q[8], e[8];
        for (size_t first = 0; first < std::size(u); first += 4) {
          for (size_t k = 0; k < 8; ++k) {
            const auto& v = u[(first + k) % std::size(u)];
            p[k] = rho * v[0], q[k] = rho * v[1], e[k] = k % 2 ? err : 0;
          }
          SeriesStart<double> eight[8];
          skip.AtEight(j, p, q, e, eight);
          for (size_t k = 0; k < 8; ++k) {
            const SeriesStart<double> one = skip.At(j, p[k], q[k], e[k]);
            ASSERT_EQ(std::memcmp(&one, &eight[k], sizeof one), 0) << "step " << j << ", lane " << k;
          }
        }
      }
    }
  }
}

TEST(SeriesSkip, HoldsOnTheEdgeOfItsDiscAtEveryStepItSkips) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    HoldsOnTheEdge<double>(c);
    HoldsOnTheEdge<long double>(c);
    HoldsOnTheEdge<dw::DoubleWord>(c);
  }
}

}  // namespace
}  // namespace fx
