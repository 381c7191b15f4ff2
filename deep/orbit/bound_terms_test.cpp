// Each term of the bound driven to its worst case and held to MPFR: the
// difference's step in doubles, the reference's doubles, the pixel's
// offset, the view's own rounding of a step, the tests decided from the
// bound, connset2's bounds of R, and one whole step with the error set
// along the point, where the growth (|2(Z + δ)| + E)·E is reached. Each
// runs with the rounding upward, as the fast path does, and reports how
// close the worst case came to its bound.
#include "deep/orbit/bound_terms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <type_traits>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/direct_orbit.hpp"
#include "deep/orbit/hostile_values_test.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/orbit/upward_rounding.hpp"
#include "deep/orbit/view_bounds.hpp"

namespace fx {
namespace {

using namespace bound;

// |u| + |v| of two exact values, as a double rounded down: a bound that
// must be at least this.
double LengthOneDown(mpfr_srcptr u, mpfr_srcptr v) {
  BigReal s(kExact), t(kExact);
  mpfr_abs(s, u, MPFR_RNDN);
  mpfr_abs(t, v, MPFR_RNDN);
  mpfr_add(s, s, t, MPFR_RNDD);
  return mpfr_get_d(s, MPFR_RNDD);
}

double LengthDown(mpfr_srcptr u, mpfr_srcptr v) {
  BigReal s(kExact);
  mpfr_hypot(s, u, v, MPFR_RNDD);
  return mpfr_get_d(s, MPFR_RNDD);
}

// The step in a format, its inputs random doubles (with the extended
// format, random low bits added below a double's).
template <class T>
double WorstDifferenceStep(std::uint64_t seed) {
  Hostile h(seed);
  BigReal s(kExact), t(kExact), u(kExact), ta(kExact), tb(kExact), v(kExact);
  auto widen = [&](double d) -> T {
    if constexpr (std::is_same_v<T, double>) {
      return d;
    } else {
      return d + std::ldexp(static_cast<long double>(d), -55) * std::uniform_real_distribution<double>(-1, 1)(h.g());
    }
  };
  // A random value times 2^e, e down to the format's subnormals.
  auto widen2 = [&](double d, int e) -> T { return std::ldexp(widen(d), e); };
  auto set = [&](mpfr_ptr to, T value) { mpfr_set_ld(to, value, MPFR_RNDN); };
  double worst = 0;
  for (int i = 0; i < 100000; ++i) {
    const T x = widen(h.Value(-60, 1)), y = widen(h.Value(-60, 1));
    // Some differences down where the products are subnormal.
    const int top = h.Chance(0.2) ? (std::is_same_v<T, double> ? -1020 : -16380) : 0;
    T da = widen2(h.Value(-60, 0), top), db = widen2(h.Value(-60, 0), top);
    if (h.Chance(0.2)) da = -2 * x * (1 + h.Value(-52, -40));  // 2X + a cancels
    const T p = h.Chance(0.1) ? 0 : widen2(h.Value(-70, 0), top);
    const T q = widen2(h.Value(-70, 0), top);
    DeltaStep<T> d;
    {
      UpwardRounding up;
      d = StepDelta(x, y, da, db, p, q, StepRoundingOfOffset(p, q));
    }
    // The exact ((2X + a)·a − (2Y + b)·b + p, (2X + a)·b + (2Y + b)·a + q).
    set(s, x), mpfr_mul_2ui(s, s, 1, MPFR_RNDN), set(v, da), mpfr_add(s, s, v, MPFR_RNDN);
    set(t, y), mpfr_mul_2ui(t, t, 1, MPFR_RNDN), set(v, db), mpfr_add(t, t, v, MPFR_RNDN);
    set(v, da), mpfr_mul(ta, s, v, MPFR_RNDN), set(v, db), mpfr_mul(u, t, v, MPFR_RNDN);
    mpfr_sub(ta, ta, u, MPFR_RNDN), set(v, p), mpfr_add(ta, ta, v, MPFR_RNDN);
    set(v, db), mpfr_mul(tb, s, v, MPFR_RNDN), set(v, da), mpfr_mul(u, t, v, MPFR_RNDN);
    mpfr_add(tb, tb, u, MPFR_RNDN), set(v, q), mpfr_add(tb, tb, v, MPFR_RNDN);
    set(v, d.a), mpfr_sub(ta, v, ta, MPFR_RNDN);
    set(v, d.b), mpfr_sub(tb, v, tb, MPFR_RNDN);
    mpfr_abs(ta, ta, MPFR_RNDN), mpfr_abs(tb, tb, MPFR_RNDN), mpfr_add(ta, ta, tb, MPFR_RNDN);
    set(v, d.rounding);
    EXPECT_LE(mpfr_cmp(ta, v), 0) << static_cast<double>(x) << " " << static_cast<double>(da);
    if (mpfr_cmp(ta, v) > 0) break;
    mpfr_div(ta, ta, v, MPFR_RNDN);
    worst = std::max(worst, mpfr_get_d(ta, MPFR_RNDN));
  }
  return worst;
}

TEST(BoundTerms, DifferenceStepRounding) {
  Report("difference's step, double", WorstDifferenceStep<double>(1));
  Report("difference's step, extended", WorstDifferenceStep<long double>(11));
}

// The reference's doubles: r ≥ |X − Zx| + |Y − Zy| at every point,
// subnormal and vanishing ones among them.
TEST(BoundTerms, ReferenceToDoubles) {
  double worst = 0;
  struct Start {
    const char *sx, *sy, *cx, *cy;
    unsigned L;
    long bits;
  };
  const Start starts[] = {
      {"0", "0", "-0.743643887037158704752191506114774", "0.131825904205311970493132056385139", 4, 128},
      {"0", "0", "-1.9999902029174505004379192915206239660104", "0", 4, 160},  // through 0
      {"3e-310", "-7e-312", "0", "0", 9, 1200},  // subnormal, then below the doubles
      {"1e-200", "1", "-0.123", "0.745", 9, 384},
  };
  for (const Start& st : starts) {
    BigReal sx(st.bits), sy(st.bits), cx(st.bits), cy(st.bits), ex(kExact), ey(kExact), t(kExact);
    mpfr_set_str(sx, st.sx, 10, MPFR_RNDN), mpfr_set_str(sy, st.sy, 10, MPFR_RNDN);
    mpfr_set_str(cx, st.cx, 10, MPFR_RNDN), mpfr_set_str(cy, st.cy, 10, MPFR_RNDN);
    ReferenceRoom room{SIZE_MAX};
    const ReferenceOrbit orbit(sx, sy, cx, cy, st.L, 3000, true, BoundsOf(st.bits, st.L, 2), room);
    ASSERT_GE(orbit.last(), 2);
    for (std::int64_t i = 0; i <= orbit.last(); ++i) {
      mpfr_sub_d(ex, orbit.ExactX(i), orbit.At<double>(i).X, MPFR_RNDN);
      mpfr_sub_d(ey, orbit.ExactY(i), orbit.At<double>(i).Y, MPFR_RNDN);
      const double err = LengthOneDown(ex, ey);
      ASSERT_LE(err, orbit.At<double>(i).r) << st.cx << " at " << i;
      if (orbit.At<double>(i).r > 0) worst = std::max(worst, err / orbit.At<double>(i).r);
      // In the extended format.
      const ReferencePoint<long double>& w = orbit.At<long double>(i);
      mpfr_set_ld(t, w.X, MPFR_RNDN), mpfr_sub(ex, orbit.ExactX(i), t, MPFR_RNDN);
      mpfr_set_ld(t, w.Y, MPFR_RNDN), mpfr_sub(ey, orbit.ExactY(i), t, MPFR_RNDN);
      mpfr_abs(ex, ex, MPFR_RNDN), mpfr_abs(ey, ey, MPFR_RNDN), mpfr_add(ex, ex, ey, MPFR_RNDN);
      ASSERT_LE(mpfr_cmp_ld(ex, w.r), 0) << st.cx << " at " << i;
    }
  }
  Report("reference's doubles", worst);
}

// The pixel's offset: |Δ − (v − ref)| ≤ err where the two are far apart,
// next to each other, and where the difference is subnormal or vanishes.
TEST(BoundTerms, PixelOffset) {
  Hostile h(2);
  double worst = 0;
  for (long bits : {64L, 128L, 384L, 1200L}) {
    BigReal v(bits), ref(bits), exact(kExact), t(kExact);
    for (int i = 0; i < 4000; ++i) {
      const double base = h.Value(-40, 2);
      mpfr_set_d(ref, base, MPFR_RNDN);
      mpfr_set(v, ref, MPFR_RNDN);
      switch (i % 4) {
        case 0:  // far apart
          mpfr_set_d(v, h.Value(-1000, 2), MPFR_RNDN);
          break;
        case 1:  // a few ulps of the view's bits apart
          for (int k = std::uniform_int_distribution<int>(1, 5)(h.g()); k > 0; --k) mpfr_nextabove(v);
          break;
        case 2:  // random low bits below a double's
          mpfr_add_d(v, v, std::ldexp(h.Value(-20, 0), -60) * std::fabs(base), MPFR_RNDN);
          mpfr_add_d(v, v, std::ldexp(h.Value(-20, 0), -110) * std::fabs(base), MPFR_RNDN);
          break;
        default:  // the same
          break;
      }
      if (bits >= 1200 && i % 8 == 1) mpfr_mul_2si(ref, ref, -1040, MPFR_RNDN), mpfr_mul_2si(v, v, -1040, MPFR_RNDN);
      const Offset o = OffsetOf(v, ref);
      mpfr_sub(exact, v, ref, MPFR_RNDN);
      mpfr_set_ld(t, o.wide.d, MPFR_RNDN);
      mpfr_sub(t, t, exact, MPFR_RNDN);
      mpfr_abs(t, t, MPFR_RNDN);
      ASSERT_LE(mpfr_cmp_ld(t, o.wide.err), 0);
      mpfr_d_sub(exact, o.narrow.d, exact, MPFR_RNDN);
      mpfr_abs(exact, exact, MPFR_RNDN);
      const double err = mpfr_get_d(exact, MPFR_RNDD);
      ASSERT_LE(err, o.narrow.err);
      if (o.narrow.err > 0) worst = std::max(worst, err / o.narrow.err);
    }
  }
  Report("pixel's offset", worst);
}

// The view's own rounding of one step of z² + c, from points anywhere in
// the disc of the limit and on its edge, c as large as allowed: within
// per_square·|z|² + per_constant of the exact step, for the direct loop and
// the reference alike (the same code), in both formats (the extended one
// tight beyond the doubles' range, at 1200 bits).
TEST(BoundTerms, ViewsOwnStepRounding) {
  Hostile h(3);
  double worst = 0;
  for (long bits : {64L, 128L, 384L, 1200L}) {
    for (unsigned L : {4u, 9u}) {
      const double c1 = 2.5;
      ViewBounds vb = BoundsOf(bits, L, c1);
      BigReal x(bits), y(bits), cx(bits), cy(bits), ex(kExact), ey(kExact), t(kExact), bound(kExact);
      DirectOrbit orbit(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
      std::uniform_real_distribution<double> angle(0, 6.283185307179586);
      for (int i = 0; i < 3000; ++i) {
        // A point at a radius up to √L (a third of them on the edge),
        // random low bits, then the constant splitting c1 between its parts;
        // the step's own rounding, against the exact step.
        StepPointOf(h, i, angle(h.g()), L, c1, x, y, cx, cy);
        if (!OwnStepErrorOf(orbit, x, y, cx, cy, ex, ey, t)) continue;  // past the limit: never taken
        mpfr_hypot(t, ex, ey, MPFR_RNDD);
        // Each format's bound, at |z|² exactly.
        mpfr_sqr(ex, x, MPFR_RNDU), mpfr_sqr(ey, y, MPFR_RNDU), mpfr_add(ex, ex, ey, MPFR_RNDU);
        mpfr_mul_d(bound, ex, vb.per_square, MPFR_RNDU), mpfr_add_d(bound, bound, vb.per_constant, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp(t, bound), 0) << bits;
        mpfr_set_ld(ey, vb.per_square_wide, MPFR_RNDN), mpfr_mul(bound, ex, ey, MPFR_RNDU);
        mpfr_set_ld(ey, vb.per_constant_wide, MPFR_RNDN), mpfr_add(bound, bound, ey, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp(t, bound), 0) << bits;
        mpfr_div(t, t, bound, MPFR_RNDN);
        worst = std::max(worst, mpfr_get_d(t, MPFR_RNDN));
      }
    }
  }
  Report("view's own step", worst);
}

// The tests decided from the bound against the direct loop's own test, at
// points on either side of the limit within a few of the view's ulps, and
// a double nearby with its distance as Et: a decided test is the direct
// one, and one whose margin is well past Et is decided. Also connset2's bounds of R at each point whose test does not fire.
TEST(BoundTerms, DecidedTestsAreTheDirectLoops) {
  Hostile h(4);
  int decided = 0, undecided = 0;
  for (long bits : {64L, 128L, 384L}) {
    for (unsigned L : {4u, 9u}) {
      const ViewBounds vb = BoundsOf(bits, L, 1);
      BigReal zx(bits), zy(bits), dx(kExact), dy(kExact), zero(bits);
      mpfr_set_zero(zero, 1);
      DirectOrbit orbit(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
      std::uniform_real_distribution<double> angle(0, 6.283185307179586);
      for (int i = 0; i < 20000; ++i) {
        const double th = angle(h.g());
        // |z| = √L·(1 + s), s from a few of the view's ulps to 2^-30, either side.
        const double s = std::ldexp(h.Value(-30 - static_cast<int>(bits) + 30, -20), -static_cast<int>(i % 3) * 5);
        PointNearLimit(zx, zy, th, s, L);
        // The read point: the nearest doubles, moved by up to 2^-40.
        const double x = mpfr_get_d(zx, MPFR_RNDN) + (h.Chance(0.5) ? 0 : h.Value(-60, -40));
        const double y = mpfr_get_d(zy, MPFR_RNDN);
        mpfr_sub_d(dx, zx, x, MPFR_RNDN), mpfr_sub_d(dy, zy, y, MPFR_RNDN);
        mpfr_hypot(dx, dx, dy, MPFR_RNDU);
        const double Et = mpfr_get_d(dx, MPFR_RNDU);
        orbit.StartAt(zx, zy, zero, zero);
        Decision d{orbit.Test(), false, false, 0, 0};
        {
          UpwardRounding up;
          d.stays = SurelyStays(LengthUp(x, y), Et, vb.stay_limit);
          d.escapes = SurelyEscapes(x, y, Et, vb.escape_limit);
          d.hi = SquareUpper(LengthUp(x, y), Et, vb.grow2);
          d.lo = SquareLower(x, y, Et, vb.shrink2);
        }
        ASSERT_NO_FATAL_FAILURE(HoldDecision(d, zx, zy, bits, s, decided, undecided));
      }
    }
  }
  std::printf("  tests at the limit: %d decided, %d not\n", decided, undecided);
}

// One whole step with every term at once, the error e set along Z + δ
// (where |2(Z + δ)·e + e²| = (2|Z + δ| + E)·E), the pixel's and the
// reference's points and constants of the view's bits: the direct loop's
// next point is within the grown bound of the reference's next plus δ'.
TEST(BoundTerms, WholeStepAlongTheError) {
  Hostile h(5);
  double worst = 0;
  for (long bits : {64L, 128L, 384L}) {
    const ViewBounds vb = BoundsOf(bits, 4, 5);  // |cx| + |cy| below 5 for both points
    BigReal Zx(bits), Zy(bits), zx(bits), zy(bits), Cx(bits), Cy(bits), cx(bits), cy(bits);
    BigReal ex(kExact), ey(kExact), n(kExact);
    DirectOrbit direct(DeepRule::kConnset5, bits), ref(DeepRule::kConnset5, bits);
    for (int i = 0; i < 20000; ++i) {
      const int depth = -std::uniform_int_distribution<int>(5, bits > 64 ? 300 : 40)(h.g());
      mpfr_set_d(Zx, h.Value(-3, 0), MPFR_RNDN), mpfr_set_d(Zy, h.Value(-3, 0), MPFR_RNDN);
      mpfr_add_d(Zx, Zx, std::ldexp(h.Value(-20, 0), -60), MPFR_RNDN);
      mpfr_set_d(Cx, h.Value(-3, 0), MPFR_RNDN), mpfr_set_d(Cy, h.Value(-3, 0), MPFR_RNDN);
      mpfr_add_d(Cy, Cy, std::ldexp(h.Value(-20, 0), -70), MPFR_RNDN);
      const double a = h.Value(depth - 5, depth), b = h.Value(depth - 5, depth);
      // The pixel's c, a double step from C, with bits below it.
      mpfr_add_d(cx, Cx, h.Value(depth - 5, depth), MPFR_RNDN);
      mpfr_add_d(cy, Cy, h.Value(depth - 5, depth), MPFR_RNDN);
      const Offset ox = OffsetOf(cx, Cx), oy = OffsetOf(cy, Cy);
      // z_D = Z + δ + e, e along Z + δ, |e| about 2^-50 of δ.
      mpfr_add_d(ex, Zx, a, MPFR_RNDN), mpfr_add_d(ey, Zy, b, MPFR_RNDN);
      mpfr_hypot(n, ex, ey, MPFR_RNDN);
      const double scale = std::ldexp(std::fabs(a) + std::fabs(b), -50);
      mpfr_div(ex, ex, n, MPFR_RNDN), mpfr_mul_d(ex, ex, scale, MPFR_RNDN);
      mpfr_div(ey, ey, n, MPFR_RNDN), mpfr_mul_d(ey, ey, scale, MPFR_RNDN);
      mpfr_add(zx, Zx, ex, MPFR_RNDN), mpfr_add_d(zx, zx, a, MPFR_RNDN);
      mpfr_add(zy, Zy, ey, MPFR_RNDN), mpfr_add_d(zy, zy, b, MPFR_RNDN);
      // E: the exact distance of z_D from Z + δ, rounded up.
      mpfr_sub(ex, zx, Zx, MPFR_RNDN), mpfr_sub_d(ex, ex, a, MPFR_RNDN);
      mpfr_sub(ey, zy, Zy, MPFR_RNDN), mpfr_sub_d(ey, ey, b, MPFR_RNDN);
      mpfr_hypot(n, ex, ey, MPFR_RNDU);
      const double E = mpfr_get_d(n, MPFR_RNDU);
      direct.StartAt(zx, zy, cx, cy);
      ref.StartAt(Zx, Zy, Cx, Cy);
      if (direct.Test() || ref.Test()) continue;  // steps that are never taken
      direct.Step();
      ref.Step();
      ReferencePoint<double> P{mpfr_get_d(Zx, MPFR_RNDN), mpfr_get_d(Zy, MPFR_RNDN), 0, 0};
      mpfr_sub_d(ex, Zx, P.X, MPFR_RNDN), mpfr_sub_d(ey, Zy, P.Y, MPFR_RNDN);
      mpfr_abs(ex, ex, MPFR_RNDN), mpfr_abs(ey, ey, MPFR_RNDN), mpfr_add(ex, ex, ey, MPFR_RNDU);
      const double r = mpfr_get_d(ex, MPFR_RNDU);
      double E1, a1, b1;
      {
        UpwardRounding up;
        const ReadPoint<double> z = ReadPointOf(P.X, P.Y, r, a, b);
        const DeltaStep<double> d =
            StepDelta(P.X, P.Y, a, b, ox.narrow.d, oy.narrow.d, StepRoundingOfOffset(ox.narrow.d, oy.narrow.d));
        // The reference's own rounding from its point, as ReferenceOrbit has it.
        const double zeta = std::sqrt(P.X * P.X + P.Y * P.Y) + r;
        const double g = vb.per_square * (zeta * zeta) + vb.per_constant;
        const double own = OwnRounding(LengthUp(z.x, z.y) + (E + z.w), g, vb.per_square, vb.per_constant);
        E1 = GrownBound(E, LengthUp(z.x, z.y) + z.w, r, a, b, d.rounding, (ox.narrow.err + oy.narrow.err) + own);
        a1 = d.a, b1 = d.b;
      }
      mpfr_sub(ex, direct.x(), ref.x(), MPFR_RNDN), mpfr_sub_d(ex, ex, a1, MPFR_RNDN);
      mpfr_sub(ey, direct.y(), ref.y(), MPFR_RNDN), mpfr_sub_d(ey, ey, b1, MPFR_RNDN);
      const double err = LengthDown(ex, ey);
      ASSERT_LE(err, E1) << bits << " depth " << depth;
      worst = std::max(worst, err / E1);
    }
  }
  Report("whole step", worst);
}

}  // namespace
}  // namespace fx
