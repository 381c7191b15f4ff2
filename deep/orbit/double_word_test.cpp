// The double-word tier's own terms driven to their worst case and held to
// MPFR (exact, in thousands of bits): the difference's step with
// cancellation at each of its sums and components down at the underflow
// guard, the double-words of values of any precision and of a reference
// orbit through 0, the pixel's offset, and the tests read from a
// double-word point within a few of the view's ulps of the limit.
#include "deep/orbit/double_word.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <utility>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/direct_orbit.hpp"
#include "deep/orbit/hostile_values_test.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/orbit/upward_rounding.hpp"
#include "deep/orbit/view_bounds.hpp"

namespace fx {
namespace {

using dw::DoubleWord;

// A double-word's value, exactly.
void Set(mpfr_ptr to, DoubleWord v) {
  mpfr_set_d(to, v.hi, MPFR_RNDN);
  mpfr_add_d(to, to, v.lo, MPFR_RNDN);
}

// Is v a double-word whose components the step may take: hi the nearest
// double to hi + lo, each 0 or at least kTiny.
bool Guarded(DoubleWord v) {
  if (v.hi == 0) return v.lo == 0;
  const bool tiny_ok = std::fabs(v.hi) >= dw::kTiny && (v.lo == 0 || std::fabs(v.lo) >= dw::kTiny);
  NearestRounding nearest;
  return tiny_ok && v.hi + v.lo == v.hi;
}

// A double-word of magnitude 2^[lo, hi], a full low part (or none).
DoubleWord Word(Hostile& h, int lo, int hi) {
  const double top = h.Value(lo, hi);
  const double low = h.Chance(0.1) ? 0 : std::ldexp(std::uniform_real_distribution<double>(-1, 1)(h.g()),
                                                      std::ilogb(top) - 53);
  bool moved = false;
  return dw::Flushed(dw::FastTwoSum(top, low), moved);
}

// The step against the exact ((2X + a)·a − (2Y + b)·b + p, (2X + a)·b +
// (2Y + b)·a + q): within StepRounding, plus kFlushMove where a component
// of the result fell below the guard. The cases: 2X + a cancelling, the
// sum of the products cancelling, the sum with p cancelling, p far above
// the products, and differences down where the results are flushed.
TEST(DoubleWord, StepRounding) {
  Hostile h(21);
  BigReal X(kExact), Y(kExact), a(kExact), b(kExact), p(kExact), q(kExact), s(kExact), t(kExact), u(kExact),
      ex(kExact), ey(kExact), got(kExact);
  double worst = 0, worst_flushed = 0;
  int flushed = 0;
  for (int i = 0; i < 100000; ++i) {
    const DoubleWord Xw = Word(h, -40, 1), Yw = Word(h, -40, 1);
    const int depth = h.Chance(0.1) ? -395 : -std::uniform_int_distribution<int>(0, 200)(h.g());
    DoubleWord aw = Word(h, depth - 20, depth), bw = Word(h, depth - 20, depth);
    DoubleWord pw = h.Chance(0.1) ? DoubleWord{0, 0} : Word(h, 2 * depth - 20, depth + 10);
    DoubleWord qw = Word(h, 2 * depth - 20, depth + 10);
    // The reference's own rounding, a view's ulp or so of its point, at
    // times as large as the offset (where p − rx cancels).
    double rx = h.Chance(0.2) ? 0 : Word(h, -140, -100).hi, ry = Word(h, -140, -100).hi;
    if (i % 7 == 6) rx = pw.hi;
    if (depth == -395) rx = ry = 0;  // an exact step, and results at the guard
    {
      bool moved = false;
      switch (i % 5) {
        case 1:  // 2X + a cancels to its last bits
          aw = dw::Flushed(dw::Add(dw::Neg(dw::Twice(Xw)), Word(h, -100, -60)), moved);
          break;
        case 2: {  // s·a − t·b cancels
          const DoubleWord sa = dw::Mul(dw::Add(dw::Twice(Xw), aw), aw);
          const DoubleWord s2 = dw::Add(dw::Twice(Yw), bw);
          if (s2.hi != 0) bw = dw::Flushed(dw::FastTwoSum(sa.hi / s2.hi, 0), moved);
          break;
        }
        case 3: {  // the sum with p cancels
          NearestRounding nearest;
          const DoubleWord x3 = dw::Sub(dw::Mul(dw::Add(dw::Twice(Xw), aw), aw), dw::Mul(dw::Add(dw::Twice(Yw), bw), bw));
          pw = dw::Flushed(dw::Add(dw::Add(dw::Neg(x3), {rx, 0}), Word(h, 2 * depth - 120, 2 * depth - 100)), moved);
          break;
        }
        default:
          break;
      }
    }
    ASSERT_TRUE(Guarded(Xw) && Guarded(aw) && Guarded(bw) && Guarded(pw) && Guarded(qw))
        << pw.hi << " " << pw.lo << " " << aw.hi << " " << aw.lo << " " << bw.hi << " " << bw.lo;
    dw::DwStep d;
    bool moved = false;
    {
      NearestRounding nearest;
      d = dw::StepDifference(Xw, Yw, aw, bw, pw, qw, rx, ry);
      d.a = dw::Flushed(d.a, moved), d.b = dw::Flushed(d.b, moved);
    }
    flushed += moved;
    double bound;
    {
      UpwardRounding up;
      bound = dw::StepRounding(Xw, Yw, aw, bw, dw::Magnitude(pw) + dw::Magnitude(qw), rx, ry);
      if (moved) bound = bound + dw::kFlushMove;
    }
    Set(X, Xw), Set(Y, Yw), Set(a, aw), Set(b, bw), Set(p, pw), Set(q, qw);
    mpfr_mul_2ui(s, X, 1, MPFR_RNDN), mpfr_add(s, s, a, MPFR_RNDN);
    mpfr_mul_2ui(t, Y, 1, MPFR_RNDN), mpfr_add(t, t, b, MPFR_RNDN);
    mpfr_mul(ex, s, a, MPFR_RNDN), mpfr_mul(u, t, b, MPFR_RNDN), mpfr_sub(ex, ex, u, MPFR_RNDN);
    mpfr_add(ex, ex, p, MPFR_RNDN), mpfr_sub_d(ex, ex, rx, MPFR_RNDN);
    mpfr_mul(ey, s, b, MPFR_RNDN), mpfr_mul(u, t, a, MPFR_RNDN), mpfr_add(ey, ey, u, MPFR_RNDN);
    mpfr_add(ey, ey, q, MPFR_RNDN), mpfr_sub_d(ey, ey, ry, MPFR_RNDN);
    Set(got, d.a), mpfr_sub(ex, got, ex, MPFR_RNDN), mpfr_abs(ex, ex, MPFR_RNDN);
    Set(got, d.b), mpfr_sub(ey, got, ey, MPFR_RNDN), mpfr_abs(ey, ey, MPFR_RNDN);
    mpfr_add(ex, ex, ey, MPFR_RNDN);
    ASSERT_LE(mpfr_cmp_d(ex, bound), 0) << "case " << i % 5 << ", X " << Xw.hi << ", a " << aw.hi;
    double& of = moved ? worst_flushed : worst;
    if (bound > 0) of = std::max(of, mpfr_get_d(ex, MPFR_RNDN) / bound);
  }
  EXPECT_GT(flushed, 0);
  Report("double-word step", worst);
  Report("double-word step, flushed", worst_flushed);
}

// The double-word of a value: within err of it, err its own distance
// rounded up, a double-word whose components are each 0 or at least kTiny.
// Exact doubles, a tie of hi's half ulp either way, a low part below the
// guard, a whole value below it, random values of up to 300 bits; then
// every point of reference orbits through 0 (the copy of period 20 near
// −2) and into the subnormals, and the pixel's offset far apart, a few
// ulps apart, with bits below a double-word's, and below the guard.
// A double-word's exact value however far lo lies below hi's last bit (a
// step's result may carry one, which the checking mode takes whole), and
// the pairs that are none refused: lo at or past hi's half ulp on the side
// of rounding away (a tie where hi is odd; the nearer neighbour below a
// power of two), a zero hi with a nonzero lo, a value not finite.
TEST(DoubleWord, ExactValueOfAnySpread) {
  const double inf = INFINITY, nan = NAN;
  const struct {
    double hi, lo;
    bool word;
  } table[] = {
      {1, 0x1p-600, true},           {-0x1.8p-100, 0x1.fffffffffffffp-300, true}, {0x1p1023, 0x1p-1074, true},
      {-0x1p-1000, -0x1p-1074, true}, {1, 0x1p-53, true},                           {1, -0x1p-54, true},
      {0, 0, true},                   {-0.0, 0, true},                              {0x1.3p-400, 0, true},
      {1 + 0x1p-52, 0x1p-53, false},  {1, -0x1.8p-54, false},                       {1, 0.75, false},
      {1, -1, false},                 {0, 0x1p-300, false},                         {inf, 0, false},
      {1, nan, false},                {nan, 0, false},                              {-inf, 0x1p-60, false},
  };
  BigReal got(2), want(kExact);
  for (const auto& c : table) {
    ASSERT_EQ(dw::ExactValue({c.hi, c.lo}, got), c.word) << c.hi << " " << c.lo;
    if (!c.word) continue;
    Set(want, {c.hi, c.lo});
    EXPECT_TRUE(mpfr_equal_p(got, want)) << c.hi << " " << c.lo;
  }
}

TEST(DoubleWord, ValuesOfAnyPrecision) {
  BigReal v(300), e(kExact), w(kExact);
  double worst = 0, worst_rho = 0;
  auto hold = [&](mpfr_srcptr value, DoubleWord got, double err) {
    ASSERT_TRUE(Guarded(got)) << got.hi << " " << got.lo;
    Set(w, got), mpfr_sub(e, value, w, MPFR_RNDN), mpfr_abs(e, e, MPFR_RNDN);
    ASSERT_LE(mpfr_cmp_d(e, err), 0);
    // The error is the distance rounded up, not more.
    ASSERT_LE(err, mpfr_get_d(e, MPFR_RNDU)) << mpfr_get_d(value, MPFR_RNDN);
    if (err > 0) worst = std::max(worst, mpfr_get_d(e, MPFR_RNDN) / err);
  };
  const struct {
    double hi, lo, below;  // v = hi + lo + below
  } table[] = {
      {1, 0, 0},         {-0.75, 0, 0},           {1, 0x1p-53, 0},          {1, 0x1p-53, 0x1p-200},
      {1, 0x1p-53, -0x1p-200}, {1.5, -0x1p-53, 0},  {1, 0x1p-420, 0},        {0x1.3p-450, 0, 0},
      {-0x1p-399, 0x1p-460, 0}, {3, 0x1p-60, 0x1p-130}, {0, 0, 0}};
  for (const auto& c : table) {
    mpfr_set_d(v, c.hi, MPFR_RNDN), mpfr_add_d(v, v, c.lo, MPFR_RNDN), mpfr_add_d(v, v, c.below, MPFR_RNDN);
    double err = -1;
    const DoubleWord got = dw::DoubleWordOf(v, &err);
    hold(v, got, err);
  }
  Hostile h(22);
  for (int i = 0; i < 20000; ++i) {
    const double top = h.Value(-440, 3);
    mpfr_set_d(v, top, MPFR_RNDN);
    for (int k = 1; k <= 4; ++k) mpfr_add_d(v, v, std::ldexp(h.Value(-20, 0), -50 * k) * std::fabs(top), MPFR_RNDN);
    double err = -1;
    const DoubleWord got = dw::DoubleWordOf(v, &err);
    hold(v, got, err);
  }
  // Reference orbits: through 0 once a period, and from the subnormals down.
  struct Start {
    const char *sx, *sy, *cx, *cy;
    unsigned L;
    long bits;
  };
  const Start starts[] = {
      {"0", "0", "-1.9999902029174505004379192915206239660104", "0", 4, 160},
      {"0", "0", "-0.743643887037158704752191506114774", "0.131825904205311970493132056385139", 4, 128},
      {"3e-310", "-7e-312", "0", "0", 9, 1200},
      {"1e-125", "1", "-0.123", "0.745", 9, 384},
  };
  for (const Start& st : starts) {
    BigReal sx(st.bits), sy(st.bits), cx(st.bits), cy(st.bits), ey(kExact);
    mpfr_set_str(sx, st.sx, 10, MPFR_RNDN), mpfr_set_str(sy, st.sy, 10, MPFR_RNDN);
    mpfr_set_str(cx, st.cx, 10, MPFR_RNDN), mpfr_set_str(cy, st.cy, 10, MPFR_RNDN);
    ReferenceRoom room{SIZE_MAX};
    const ReferenceOrbit orbit(sx, sy, cx, cy, st.L, 3000, true, BoundsOf(st.bits, st.L, 2), room);
    ASSERT_GE(orbit.last(), 2);
    for (std::int64_t i = 0; i <= orbit.last(); ++i) {
      const DoubleWordPoint& P = orbit.DoubleWordAt(i);
      ASSERT_TRUE(Guarded(P.X) && Guarded(P.Y)) << st.cx << " at " << i;
      Set(w, P.X), mpfr_sub(e, orbit.ExactX(i), w, MPFR_RNDN), mpfr_abs(e, e, MPFR_RNDN);
      Set(w, P.Y), mpfr_sub(ey, orbit.ExactY(i), w, MPFR_RNDN), mpfr_abs(ey, ey, MPFR_RNDN);
      mpfr_add(e, e, ey, MPFR_RNDN);
      ASSERT_LE(mpfr_cmp_d(e, P.r), 0) << st.cx << " at " << i;
      if (P.r > 0) worst = std::max(worst, mpfr_get_d(e, MPFR_RNDN) / P.r);
      // The reference's own rounding of its step from here, exactly:
      // next − (x² − y² + cx, 2xy + cy), less (rx, ry).
      if (i == orbit.last()) continue;
      ASSERT_TRUE(Guarded({P.rx, 0}) && Guarded({P.ry, 0}));
      mpfr_sqr(e, orbit.ExactX(i), MPFR_RNDN), mpfr_sqr(ey, orbit.ExactY(i), MPFR_RNDN);
      mpfr_sub(e, e, ey, MPFR_RNDN), mpfr_add(e, e, cx, MPFR_RNDN);
      mpfr_sub(e, orbit.ExactX(i + 1), e, MPFR_RNDN), mpfr_sub_d(e, e, P.rx, MPFR_RNDN);
      mpfr_mul(ey, orbit.ExactX(i), orbit.ExactY(i), MPFR_RNDN), mpfr_mul_2ui(ey, ey, 1, MPFR_RNDN);
      mpfr_add(ey, ey, cy, MPFR_RNDN);
      mpfr_sub(ey, orbit.ExactY(i + 1), ey, MPFR_RNDN), mpfr_sub_d(ey, ey, P.ry, MPFR_RNDN);
      mpfr_abs(e, e, MPFR_RNDN), mpfr_abs(ey, ey, MPFR_RNDN), mpfr_add(e, e, ey, MPFR_RNDN);
      ASSERT_LE(mpfr_cmp_d(e, P.rho_err), 0) << st.cx << " step from " << i;
      if (P.rho_err > 0) worst_rho = std::max(worst_rho, mpfr_get_d(e, MPFR_RNDN) / P.rho_err);
      // Not far below the worst case the other tiers take, g.
      ASSERT_LE(P.rho_err, orbit.At<double>(i).g) << i;
    }
  }
  // The pixel's offset.
  for (long bits : {64L, 128L, 384L, 1200L}) {
    BigReal pv(bits), ref(bits), exact(kExact);
    for (int i = 0; i < 4000; ++i) {
      const double base = h.Value(-40, 2);
      mpfr_set_d(ref, base, MPFR_RNDN);
      mpfr_set(pv, ref, MPFR_RNDN);
      switch (i % 4) {
        case 0:
          mpfr_set_d(pv, h.Value(-1000, 2), MPFR_RNDN);
          break;
        case 1:
          for (int k = std::uniform_int_distribution<int>(1, 5)(h.g()); k > 0; --k) mpfr_nextabove(pv);
          break;
        case 2:  // bits below a double-word's
          mpfr_add_d(pv, pv, std::ldexp(h.Value(-20, 0), -60) * std::fabs(base), MPFR_RNDN);
          mpfr_add_d(pv, pv, std::ldexp(h.Value(-20, 0), -170) * std::fabs(base), MPFR_RNDN);
          break;
        default:
          break;
      }
      if (bits >= 1200 && i % 8 == 1) mpfr_mul_2si(ref, ref, -500, MPFR_RNDN), mpfr_mul_2si(pv, pv, -500, MPFR_RNDN);
      const Offset o = OffsetOf(pv, ref);
      ASSERT_TRUE(Guarded(o.dw));
      mpfr_sub(exact, pv, ref, MPFR_RNDN);
      Set(w, o.dw), mpfr_sub(e, w, exact, MPFR_RNDN), mpfr_abs(e, e, MPFR_RNDN);
      ASSERT_LE(mpfr_cmp_d(e, o.dw_err), 0) << bits << " case " << i % 4;
      if (o.dw_err > 0) worst = std::max(worst, mpfr_get_d(e, MPFR_RNDN) / o.dw_err);
    }
  }
  Report("double-words of values", worst);
  Report("reference's own rounding", worst_rho);
}

// The direct loop's own rounding of one step, the six errors' sum (|·|₁)
// against per_square_close·|z|² + per_constant, from points anywhere in
// the disc of the limit and on its edge, a quarter of them at the angles
// where |x² − y²| + 2|xy| is √2·|z|², c as large as allowed and c small
// (where the term in |z|² is all).
TEST(DoubleWord, OwnStepRoundingClose) {
  Hostile h(24);
  double worst = 0;
  for (long bits : {64L, 128L, 384L}) {
    for (const auto& [L, c1] : {std::pair{4u, 2.5}, std::pair{9u, 2.5}, std::pair{4u, 1e-9}}) {
      const ViewBounds vb = BoundsOf(bits, L, c1);
      BigReal x(bits), y(bits), cx(bits), cy(bits), ex(kExact), ey(kExact), t(kExact);
      DirectOrbit orbit(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
      for (int i = 0; i < 3000; ++i) {
        const double th = i % 4 == 0 ? (2 * (i % 8) + 1) * 0.39269908169872414
                                     : std::uniform_real_distribution<double>(0, 6.283185307179586)(h.g());
        StepPointOf(h, i, th, L, c1, x, y, cx, cy);
        if (!OwnStepErrorOf(orbit, x, y, cx, cy, ex, ey, t)) continue;
        mpfr_abs(ex, ex, MPFR_RNDN), mpfr_abs(ey, ey, MPFR_RNDN);
        mpfr_add(t, ex, ey, MPFR_RNDN);
        mpfr_sqr(ex, x, MPFR_RNDU), mpfr_sqr(ey, y, MPFR_RNDU), mpfr_add(ex, ex, ey, MPFR_RNDU);
        mpfr_mul_d(ex, ex, vb.per_square_close, MPFR_RNDU), mpfr_add_d(ex, ex, vb.per_constant, MPFR_RNDU);
        ASSERT_LE(mpfr_cmp(t, ex), 0) << bits << " at " << th;
        mpfr_div(t, t, ex, MPFR_RNDN);
        worst = std::max(worst, mpfr_get_d(t, MPFR_RNDN));
      }
    }
  }
  Report("own step, closer", worst);
}

// The tests as the tier reads them: an exact point z at √L·(1 + s), s from
// a few of the view's ulps to 2^-30 either side, a reference point Ẑ of
// the view's bits near it and its double-words (r their distance), δ the
// double-word nearest z − Ẑ's (E its distance, up); the point read is
// Ẑ_DW + δ as double-words, the tests on its high parts with Et = E +
// w_test. A decided test is the direct loop's; connset2's bounds hold R;
// a test whose margin is past 2^-36 is decided.
TEST(DoubleWord, TestsAtTheLimit) {
  Hostile h(23);
  int decided = 0, undecided = 0;
  for (long bits : {64L, 128L, 384L}) {
    for (unsigned L : {4u, 9u}) {
      const ViewBounds vb = BoundsOf(bits, L, 1);
      BigReal zx(bits), zy(bits), Zx(bits), Zy(bits), zero(bits), ex(kExact), ey(kExact), w(kExact);
      mpfr_set_zero(zero, 1);
      DirectOrbit orbit(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
      std::uniform_real_distribution<double> angle(0, 6.283185307179586);
      for (int i = 0; i < 20000; ++i) {
        const double th = angle(h.g());
        const double s = std::ldexp(h.Value(-static_cast<int>(bits), -20), -static_cast<int>(i % 3) * 5);
        PointNearLimit(zx, zy, th, s, L);
        // The reference a random way off, with bits below its double-words.
        mpfr_add_d(Zx, zx, h.Value(-60, -1), MPFR_RNDN), mpfr_add_d(Zy, zy, h.Value(-60, -1), MPFR_RNDN);
        mpfr_nextabove(Zx);
        double rx, ry, E;
        const DoubleWord X = dw::DoubleWordOf(Zx, &rx), Y = dw::DoubleWordOf(Zy, &ry);
        mpfr_sub(ex, zx, Zx, MPFR_RNDN), mpfr_sub(ey, zy, Zy, MPFR_RNDN);
        double ea, eb;
        const DoubleWord a = dw::DoubleWordOf(ex, &ea), b = dw::DoubleWordOf(ey, &eb);
        // E ≥ |z − (Z + δ)|, exactly taken.
        Set(w, a), mpfr_sub(ex, ex, w, MPFR_RNDN);
        Set(w, b), mpfr_sub(ey, ey, w, MPFR_RNDN);
        mpfr_hypot(ex, ex, ey, MPFR_RNDU);
        E = mpfr_get_d(ex, MPFR_RNDU);
        orbit.StartAt(zx, zy, zero, zero);
        Decision d{orbit.Test(), false, false, 0, 0};
        DoubleWord x, y;
        {
          NearestRounding nearest;
          x = dw::Add(X, a), y = dw::Add(Y, b);
        }
        {
          UpwardRounding up;
          const dw::ReadBounds rb = dw::ReadBoundsOf(x, y, rx + ry);
          const double Et = E + rb.w_test, l = bound::LengthUp(x.hi, y.hi);
          d.stays = bound::SurelyStays(l, Et, vb.stay_limit);
          d.escapes = bound::SurelyEscapes(x.hi, y.hi, Et, vb.escape_limit);
          d.hi = bound::SquareUpper(l, Et, vb.grow2);
          d.lo = bound::SquareLower(x.hi, y.hi, Et, vb.shrink2);
        }
        ASSERT_NO_FATAL_FAILURE(HoldDecision(d, zx, zy, bits, s, decided, undecided));
      }
    }
  }
  std::printf("  double-word tests at the limit: %d decided, %d not\n", decided, undecided);
}

}  // namespace
}  // namespace fx
