#pragma once
// What the tests of the bound's terms share, in every format of the
// difference: exact arithmetic wide enough for any of their sums, random
// values where rounding is at its worst, and the points on either side of
// the escape limit where a test is decided or not.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/direct_orbit.hpp"

namespace fx {

// Enough bits to hold exactly any sum or product of a few doubles, or of
// values of up to 400 bits near 1: the test's arithmetic is exact.
inline constexpr mpfr_prec_t kExact = 4400;

// A double of random sign and significand with a binary exponent in
// [lo, hi]; a few are powers of two and a few subnormal, where rounding is
// at its worst.
class Hostile {
 public:
  explicit Hostile(std::uint64_t seed) : g_(seed) {}
  double Value(int lo, int hi) {
    const int e = std::uniform_int_distribution<int>(lo, hi)(g_);
    double m = std::uniform_real_distribution<double>(1, 2)(g_);
    if (Chance(0.05)) m = 1;
    if (Chance(0.05)) m = std::nextafter(2.0, 1.0);
    const double v = std::ldexp(m, e);
    return Chance(0.5) ? -v : v;
  }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(g_) < p; }
  std::mt19937_64& g() { return g_; }

 private:
  std::mt19937_64 g_;
};

inline void Report(const char* term, double worst) {
  std::printf("  %-28s worst case %.3g of its bound\n", term, worst);
}

// The point (zx, zy) of the view's bits at angle th and length √L·(1 + s).
inline void PointNearLimit(mpfr_ptr zx, mpfr_ptr zy, double th, double s, unsigned L) {
  BigReal n(mpfr_get_prec(zx));
  mpfr_set_d(zx, std::cos(th), MPFR_RNDN), mpfr_set_d(zy, std::sin(th), MPFR_RNDN);
  mpfr_hypot(n, zx, zy, MPFR_RNDN);
  mpfr_div(zx, zx, n, MPFR_RNDN), mpfr_div(zy, zy, n, MPFR_RNDN);
  mpfr_set_d(n, s, MPFR_RNDN), mpfr_add_ui(n, n, 1, MPFR_RNDN), mpfr_mul_d(n, n, std::sqrt(L), MPFR_RNDN);
  mpfr_mul(zx, zx, n, MPFR_RNDN), mpfr_mul(zy, zy, n, MPFR_RNDN);
}

// A test decided from a bound, against the direct loop's own at the point
// (zx, zy) of the view's bits, |z| = √L·(1 + s): a decided test is the
// direct one; where it does not fire, R = X2 + Y2 as the direct loop has
// it (the M it would store) lies within [lo, hi]; and one whose margin is
// past 2^-36 is decided.
// A point z at angle th, radius √L on the edge (every third i) or up to
// it, with random low bits, and a constant whose parts share c1 between
// them, just below it: the start of a step the direct loop takes.
inline void StepPointOf(Hostile& h, int i, double th, unsigned L, double c1, mpfr_ptr x, mpfr_ptr y, mpfr_ptr cx,
                        mpfr_ptr cy) {
  const double radius = std::sqrt(L) * (i % 3 == 0 ? 1 : std::uniform_real_distribution<double>(0, 1)(h.g()));
  mpfr_set_d(x, radius * std::cos(th), MPFR_RNDN), mpfr_set_d(y, radius * std::sin(th), MPFR_RNDN);
  mpfr_add_d(x, x, std::ldexp(h.Value(-20, 0), -60), MPFR_RNDN);
  mpfr_add_d(y, y, std::ldexp(h.Value(-20, 0), -90), MPFR_RNDN);
  const double share = std::uniform_real_distribution<double>(0, 1)(h.g());
  mpfr_set_d(cx, (h.Chance(0.5) ? -c1 : c1) * share, MPFR_RNDN);
  mpfr_set_d(cy, (h.Chance(0.5) ? -c1 : c1) * (1 - share), MPFR_RNDN);
  mpfr_nextbelow(cx);
  mpfr_add_d(cx, cx, std::ldexp(h.Value(-20, 0), -70), MPFR_RNDZ);
}

// The direct loop's own rounding of its step from (x, y) under (cx, cy):
// (ex, ey) its point less the exact step's, each exact (t is scratch).
// False where the test fires, a step the loop never takes.
inline bool OwnStepErrorOf(DirectOrbit& orbit, mpfr_srcptr x, mpfr_srcptr y, mpfr_srcptr cx, mpfr_srcptr cy, mpfr_ptr ex,
                    mpfr_ptr ey, mpfr_ptr t) {
  orbit.StartAt(x, y, cx, cy);
  if (orbit.Test()) return false;
  orbit.Step();
  mpfr_sqr(ex, x, MPFR_RNDN), mpfr_sqr(t, y, MPFR_RNDN), mpfr_sub(ex, ex, t, MPFR_RNDN);
  mpfr_add(ex, ex, cx, MPFR_RNDN);
  mpfr_mul(ey, x, y, MPFR_RNDN), mpfr_mul_2ui(ey, ey, 1, MPFR_RNDN), mpfr_add(ey, ey, cy, MPFR_RNDN);
  mpfr_sub(ex, orbit.x(), ex, MPFR_RNDN);
  mpfr_sub(ey, orbit.y(), ey, MPFR_RNDN);
  return true;
}

struct Decision {
  bool fires, stays, escapes;
  double hi, lo;
};
inline void HoldDecision(const Decision& d, mpfr_srcptr zx, mpfr_srcptr zy, long bits, double s, int& decided,
                         int& undecided) {
  ASSERT_FALSE(d.stays && d.escapes);
  if (d.stays) {
    ASSERT_FALSE(d.fires) << bits << " " << s;
  }
  if (d.escapes) {
    ASSERT_TRUE(d.fires) << bits << " " << s;
  }
  if (!d.fires) {
    BigReal R(bits), t(bits);
    mpfr_sqr(R, zx, MPFR_RNDN), mpfr_sqr(t, zy, MPFR_RNDN), mpfr_add(R, R, t, MPFR_RNDN);
    ASSERT_LE(mpfr_cmp_d(R, d.hi), 0);
    ASSERT_GE(mpfr_cmp_d(R, d.lo), 0);
  }
  if (std::fabs(s) >= 0x1p-36) {
    ASSERT_TRUE(d.stays || d.escapes) << bits << " " << s;
  }
  (d.stays || d.escapes ? decided : undecided)++;
}

}  // namespace fx
