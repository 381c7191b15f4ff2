#pragma once
// The terms of the fast path's running bound, one iteration at a time, and
// the tests it decides. Every function here runs with the rounding upward
// (deep/orbit/upward_rounding.hpp): a sum or product of upper bounds computed so
// is an upper bound of the exact one, and a lower bound is computed as the
// negation of an upper bound of its negation.
//
// The terms are written once for the two formats the difference is kept
// in: double, and the 80-bit extended format (64-bit significand) that a
// pixel the doubles cannot decide is tried in before the direct loop.
//
// Names: the direct loop holds z_D at an iteration; the reference holds
// Z (the view's bits) of which Ẑ is the nearest value of the format,
// r ≥ |Ẑ − Z|₁; the pixel holds the difference δ = (a, b) in the format,
// and E ≥ |z_D − (Z + δ)|.
// |v| is the length of v, |v|₁ = |v.x| + |v.y| ≥ |v|. An operation's
// rounding upward moves it by less than an ulp of its result, at most
// kUlp (2^-52 for double, 2^-63 for extended) of the result's magnitude
// when it is normal; a sum whose result is subnormal is exact, and a
// product whose result is subnormal is moved by less than the smallest
// subnormal (2^-1074, 2^-16445).
#include <cmath>

namespace fx::bound {

template <class T>
struct Format;
template <>
struct Format<double> {
  static constexpr double kUlp = 0x1p-52;
  static constexpr double kFourUlps = 0x1.0000000000002p-50;  // 4·kUlp + 8·kUlp²
  static constexpr double kUlpAndSquare = 0x1.0000000000001p-52;  // kUlp + kUlp²
  // 8η, η the smallest subnormal.
  static constexpr double kUnderflow = 0x1p-1071;
  // A complex product's rounding, within (2u + 4u²)·|x|₁·|y|₁ + 6η of the
  // exact product (u = kUlp), and a whole stretch's step's, within
  // (3u + 4u²)·S + 16η (deep/stretch_table.hpp).
  static constexpr double kProduct = 0x1.0000000000002p-51;
  static constexpr double kSixEta = 0x1.8p-1072;
  static constexpr double kEvalRounding = 0x1.8000000000002p-51;
  static constexpr double kEvalTiny = 0x1p-1070;
};
template <>
struct Format<long double> {
  static constexpr long double kUlp = 0x1p-63L;
  static constexpr long double kFourUlps = 0x1.0000000000000004p-61L;
  static constexpr long double kUlpAndSquare = 0x1.0000000000000002p-63L;
  static constexpr long double kUnderflow = 0x1p-16442L;
  static constexpr long double kProduct = 0x1.0000000000000004p-62L;
  static constexpr long double kSixEta = 0x1.8p-16443L;
  static constexpr long double kEvalRounding = 0x1.8000000000000004p-62L;
  static constexpr long double kEvalTiny = 0x1p-16441L;
};

// The point the escape test reads, (x, y) = Ẑ + δ rounded up, and w, how
// far it may be from Z + δ: |Ẑ − Z| ≤ r, and each sum moved by at most
// 2^-52 of itself (exact when subnormal). The direct loop's point is then
// within E + w of (x, y).
template <class T>
struct ReadPoint {
  T x, y, w;
};
template <class T>
ReadPoint<T> ReadPointOf(T X, T Y, T r, T a, T b) {
  const T x = X + a, y = Y + b;
  return {x, y, r + Format<T>::kUlp * (std::fabs(x) + std::fabs(y))};
}

// An upper bound of |(x, y)|: every operation rounded up.
template <class T>
T LengthUp(T x, T y) {
  return std::sqrt(x * x + y * y);
}

// A lower bound of x² + y²: (−x)·x rounded up is −(x² rounded down).
template <class T>
T SquareDown(T x, T y) {
  return -((-x) * x + (-y) * y);
}

// The stays side of the test: the direct loop's point is within h + Et ≤
// K_lo ≤ √L/(1 + u) of 0 (h ≥ |(x, y)|, Et ≥ its distance from it), and
// its R = ∘(∘(x²) + ∘(y²)) is at most |z_D|²·(1 + u)² ≤ L: the test does
// not fire.
template <class T>
bool SurelyStays(T h, T Et, double stay_limit) {
  return h + Et <= stay_limit;
}

// The escapes side: |(x, y)|² ≥ SquareDown > t² with t ≥ K_hi + Et, so
// |z_D| > K_hi ≥ √L/(1 − u), and R ≥ |z_D|²·(1 − u)² > L: the test fires.
template <class T>
bool SurelyEscapes(T x, T y, T Et, double escape_limit) {
  const T t = escape_limit + Et;
  return SquareDown(x, y) > t * t;
}

// connset2's R at an iteration whose test does not fire lies between
// these two: R ≤ |z_D|²·(1 + u)² with |z_D| ≤ h + Et, and R ≥
// |z_D|²·(1 − u)² with |z_D| ≥ |(x, y)| − Et (0 where that is not above 0).
template <class T>
T SquareUpper(T h, T Et, double grow2) {
  const T up = h + Et;
  return (up * up) * grow2;
}
template <class T>
T SquareLower(T x, T y, T Et, double shrink2) {
  // sqrt rounded up is below √s·(1 + kUlp), so l·(1 − kUlp) is below √s.
  const T l = std::sqrt(SquareDown(x, y));
  const T l_down = -(Format<T>::kUlp * l - l);
  const T d = -(Et - l_down);  // l_down − Et rounded down
  if (!(d > 0)) return 0;
  return -(((-d) * d) * shrink2);
}

// The difference's step δ' = 2·Ẑ·δ + δ² + Δc in the format, as
// ((2X + a)·a − (2Y + b)·b + p, (2X + a)·b + (2Y + b)·a + q), and an upper
// bound of its rounding: each of the ten operations moves its result by at
// most kUlp = u of it (the doubling is exact; a product's result also by up
// to the smallest subnormal, η), and the roundings of s = 2X + a and
// t = 2Y + b reach the result through the products, times |a| or |b|: in
// all at most u·(|a'| + |b'| + |x3| + |y3|) + u·P + 4η + u·Q, with
// Q = (|s| + |t|)·(|a| + |b|) and P ≤ Q·(1 + u) + 4η the four products'
// magnitudes. Each sum is at most its operands' magnitudes times (1 + u),
// so |x3| + |y3| ≤ P·(1 + u) and |a'| + |b'| ≤ (P·(1 + u) + |p| + |q|)·
// (1 + u), and the whole is at most
//   u·Q·((1 + u)²·(2 + u) + 2 + u) + u·(1 + u)·(|p| + |q|) + 5η
//   ≤ (4u + 8u²)·Q + pq,   pq = (u + u²)·(|p| + |q|) + 8η,
// pq the pixel's own, the same every step (StepRoundingOfOffset).
template <class T>
T StepRoundingOfOffset(T p, T q) {
  return Format<T>::kUlpAndSquare * (std::fabs(p) + std::fabs(q)) + Format<T>::kUnderflow;
}
template <class T>
struct DeltaStep {
  T a, b, rounding;
};
template <class T>
DeltaStep<T> StepDelta(T X, T Y, T a, T b, T p, T q, T pq) {
  const T s = (X + X) + a;
  const T t = (Y + Y) + b;
  const T x3 = s * a - t * b;
  const T y3 = s * b + t * a;
  const T Q = (std::fabs(s) + std::fabs(t)) * (std::fabs(a) + std::fabs(b));
  return {x3 + p, y3 + q, Format<T>::kFourUlps * Q + pq};
}

// The two loops' own rounding of one step (ViewBounds): the direct loop's
// from its point, within h + Et of 0, and the reference's, g.
template <class T>
T OwnRounding(T hEt, T g, T per_square, T per_constant) {
  return (per_square * (hEt * hEt) + per_constant) + g;
}

// The bound after a step from a point whose test did not fire. With
// z_D = Z + δ + e, |e| ≤ E, the direct loop's next point is
// z_D² + c_D + ρ (ρ its own rounding) and the reference's Z² + C + ρ_R, so
// the next e is
//   2·(Z + δ)·e + e²                       the bound's growth
//   + (2Ẑδ + δ² + Δc) − δ'                 the step's rounding, H
//   + 2·(Z − Ẑ)·δ                          the reference's rounding to the format, times 2δ
//   + (c_D − C) − Δc                       the pixel's offset, each iteration
//   + ρ − ρ_R                              the two loops' own rounding
// with |Z + δ| ≤ h + w. `per_step` ≥ the offset's error plus the two
// loops' own rounding (OwnRounding).
template <class T>
T GrownBound(T E, T h_w, T r, T a, T b, T H, T per_step) {
  return ((2 * h_w + E) * E + H) + ((2 * r) * (std::fabs(a) + std::fabs(b)) + per_step);
}

}  // namespace fx::bound
