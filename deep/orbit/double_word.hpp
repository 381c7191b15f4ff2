#pragma once
// Double-word numbers: a value kept as the unevaluated sum hi + lo of two
// doubles, hi the nearest double to hi + lo (so |lo| ≤ ulp(hi)/2), about
// 106 bits; the fast path's last tier keeps its difference so. lo may lie
// far below hi's last bit: hi + lo may need far more than 106 bits.
//
// The value arithmetic is always inlined, so that a caller compiled for the
// FMA instructions takes its products with them.
// The value arithmetic runs with the rounding to nearest (the error bounds
// below are proven for it, and hold for nothing else): the caller sets it.
// The bound terms at the end run with the rounding upward, as every bound
// of the fast path does (deep/orbit/bound_terms.hpp).
//
// The algorithms and their relative error bounds are those of M. Joldes,
// J.-M. Muller and V. Popescu, "Tight and rigorous error bounds for basic
// building blocks of double-word arithmetic", ACM TOMS 44(2), 2017, with
// u = 2^-53 the doubles' unit roundoff:
//   Add: Algorithm 6 (the accurate sum of two double-words), within
//        3u² + 13u³ of the exact sum, relative;
//   Mul: Algorithm 12 (the product of two double-words with an FMA), whose
//        relative error bound, proven again and sharpened by J.-M. Muller
//        and L. Rideau (ACM TOMS 48(1), 2022), is below 5u².
// Each holds where no operation underflows or overflows (with the rounding
// to nearest, ties to even). The constants here take them with a margin:
// kAddError ≥ 3u² + 13u³, kMulError = 5u².
//
// Underflow. A nonzero double of magnitude at least 2^-400 is a multiple
// of 2^-452. Where every component of every operand of a step is zero or
// at least 2^-400 (kTiny), every value the step computes exactly before
// rounding is a multiple of 2^-904: s and t, and every sum, stay on the
// grid of their operands, and a product takes two factors of 2^-452's
// grid (rounding to nearest keeps a value of a grid 2^-g on it, since a
// double below 2^(53-g) on that grid is exact). So each is
// either 0 or at least 2^-904: far above the subnormals (2^-1022). No
// operation underflows, and the bounds hold. A component of a result that
// falls below kTiny is set to 0 by Flushed, and the bound takes what it
// moved (at most 2·kTiny a component pair, kFlushMove for the four of a
// difference).
#include <mpfr.h>

#include <cmath>

namespace fx::dw {

struct DoubleWord {
  double hi, lo;
};

inline constexpr double kAddError = 0x1.8001p-105;  // 3.0002·u²
inline constexpr double kMulError = 0x1.4p-104;     // 5·u²
inline constexpr double kTiny = 0x1p-400;
inline constexpr double kFlushMove = 0x1p-397;  // 4 · 2·kTiny

// a + b exactly as s + e (Knuth's TwoSum, six operations; no condition).
[[gnu::always_inline]] inline DoubleWord TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}
// a + b exactly where |a| ≥ |b| (or a = 0) (Dekker's Fast2Sum).
[[gnu::always_inline]] inline DoubleWord FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Algorithm 6.
[[gnu::always_inline]] inline DoubleWord Add(DoubleWord x, DoubleWord y) {
  const DoubleWord s = TwoSum(x.hi, y.hi);
  const DoubleWord t = TwoSum(x.lo, y.lo);
  const double c = s.lo + t.hi;
  const DoubleWord v = FastTwoSum(s.hi, c);
  const double w = t.lo + v.lo;
  return FastTwoSum(v.hi, w);
}
[[gnu::always_inline]] inline DoubleWord Neg(DoubleWord x) { return {-x.hi, -x.lo}; }
[[gnu::always_inline]] inline DoubleWord Sub(DoubleWord x, DoubleWord y) { return Add(x, Neg(y)); }
// 2x, exact (far from overflow).
[[gnu::always_inline]] inline DoubleWord Twice(DoubleWord x) { return {2 * x.hi, 2 * x.lo}; }

// Algorithm 12: the exact product of the high parts by an FMA, the three
// cross terms beside it.
[[gnu::always_inline]] inline DoubleWord Mul(DoubleWord x, DoubleWord y) {
  const double ch = x.hi * y.hi;
  const double cl1 = std::fma(x.hi, y.hi, -ch);
  const double tl0 = x.lo * y.lo;
  const double tl1 = std::fma(x.hi, y.lo, tl0);
  const double cl2 = std::fma(x.lo, y.hi, tl1);
  const double cl3 = cl1 + cl2;
  return FastTwoSum(ch, cl3);
}

// x with each component below kTiny set to 0 (the high one taking the low
// with it), still a double-word; `moved` set where anything was.
[[gnu::always_inline]] inline DoubleWord Flushed(DoubleWord x, bool& moved) {
  if (std::fabs(x.hi) < kTiny) {
    if (x.hi != 0 || x.lo != 0) moved = true;
    return {0, 0};
  }
  if (x.lo != 0 && std::fabs(x.lo) < kTiny) {
    moved = true;
    return {x.hi, 0};
  }
  return x;
}

// The double-word of a value of any precision, each component at least
// kTiny or 0, and *err ≥ |v − (hi + lo)|, rounded up: hi the nearest double
// to v, lo the nearest to v − hi, where that leaves a double-word (not at
// a tie of hi's half ulp).
DoubleWord DoubleWordOf(mpfr_srcptr v, double* err);

// r set to hi + lo exactly, at the precision that needs (from the
// exponents of the two); false where x is no double-word: hi or lo not
// finite, or hi not the nearest double to the sum.
bool ExactValue(DoubleWord x, mpfr_ptr r);

// ---- Bound terms, with the rounding upward. ----

// An upper bound of |x|: |hi| + |lo|.
inline double Magnitude(DoubleWord x) { return std::fabs(x.hi) + std::fabs(x.lo); }

// The difference's step in double-words,
//   δ' = 2·Ẑ·δ + δ² + Δc − ρ̂,
// ρ̂ = (rx, ry) the reference's own rounding of its step from Ẑ's point,
// known (DoubleWordPoint): the reference's next point is Z² + C + ρ_R
// exactly, so that δ' follows the reference's own point, and only ρ̂'s
// distance from ρ_R is left to the bound. As
//   p' = p − rx, q' = q − ry, s = 2X + a, t = 2Y + b,
//   a' = (s·a − t·b) + p',  b' = (s·b + t·a) + q',
// with an upper bound of |a' − a'_exact| + |b' − b'_exact| (exact: the same
// with the operands' double-word values and no rounding). With εa =
// kAddError, εm = kMulError, Sx ≥ |2X + a|, Ty ≥ |2Y + b|, A ≥ |a|,
// B ≥ |b|, Q = (Sx + Ty)·(A + B) and PR ≥ |p| + |q| + |rx| + |ry|:
//   p' and q' move by εa·PR together, and |p'| + |q'| ≤ (1 + εa)·PR;
//   s and t move by εa·Sx and εa·Ty, reaching both results through the
//     products, times |a| and |b|: εa·Q;
//   the four products move by εm of their operands' product, |s| ≤
//     (1 + εa)·Sx: εm(1 + εa)·Q;
//   the two sums of products by εa of their operands' magnitudes, each
//     product at most (1 + εm)(1 + εa) of its bound: εa(1 + εa)(1 + εm)·Q;
//   the two sums with (p', q') by εa of theirs: εa(1 + εa)²(1 + εm)·Q +
//     εa(1 + εa)·PR.
// In all below (3εa + εm)(1 + 4εa)·Q + εa(2 + εa)·PR ≤ kStepError·Q +
// kTwoAdds·PR (3εa + εm ≤ 14.0006·u²).
inline constexpr double kStepError = 0x1.c01p-103;  // 14.002·u²
inline constexpr double kTwoAdds = 0x1.801p-104;    // ≥ 2.0001·kAddError
struct DwStep {
  DoubleWord a, b;
};
// With the rounding to nearest.
[[gnu::always_inline]] inline DwStep StepDifference(DoubleWord X, DoubleWord Y, DoubleWord a, DoubleWord b, DoubleWord p, DoubleWord q,
                             double rx, double ry) {
  const DoubleWord p1 = Add(p, {-rx, 0}), q1 = Add(q, {-ry, 0});
  const DoubleWord s = Add(Twice(X), a);
  const DoubleWord t = Add(Twice(Y), b);
  return {Add(Sub(Mul(s, a), Mul(t, b)), p1), Add(Add(Mul(s, b), Mul(t, a)), q1)};
}
// With the rounding upward; PQ ≥ |p| + |q|.
inline double StepRounding(DoubleWord X, DoubleWord Y, DoubleWord a, DoubleWord b, double PQ, double rx,
                           double ry) {
  const double A = Magnitude(a), B = Magnitude(b);
  const double Sx = 2 * Magnitude(X) + A, Ty = 2 * Magnitude(Y) + B;
  const double PR = PQ + (std::fabs(rx) + std::fabs(ry));
  return kStepError * ((Sx + Ty) * (A + B)) + kTwoAdds * PR;
}

// The point the test reads, (x, y) = Ẑ + δ as double-words (Add), within
// εa·|Ẑx + a| ≤ εa/(1 − εa)·|x| ≤ 2εa·Magnitude(x) of the exact sum in each
// coordinate: `w` bounds its distance from Z + δ (r ≥ |Ẑ − Z|₁), and
// `w_test` that of its high parts, (x.hi, y.hi), which the tests read:
// w + |x.lo| + |y.lo|. With the rounding upward.
struct ReadBounds {
  double w, w_test;
};
inline ReadBounds ReadBoundsOf(DoubleWord x, DoubleWord y, double r) {
  const double w = r + (2 * kAddError) * (Magnitude(x) + Magnitude(y));
  return {w, w + (std::fabs(x.lo) + std::fabs(y.lo))};
}

}  // namespace fx::dw
