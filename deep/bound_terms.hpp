#pragma once
// The terms of the fast path's running bound, one iteration at a time, and
// the tests it decides. Every function here runs with the rounding upward
// (deep/upward_rounding.hpp): a sum or product of upper bounds computed so
// is an upper bound of the exact one, and a lower bound is computed as the
// negation of an upper bound of its negation.
//
// Names: the direct loop holds z_D at an iteration; the reference holds
// Z (the view's bits) of which Ẑ is the nearest double, r ≥ |Ẑ − Z|₁; the
// pixel holds the double difference δ = (a, b), and E ≥ |z_D − (Z + δ)|.
// |v| is the length of v, |v|₁ = |v.x| + |v.y| ≥ |v|. An operation's
// rounding upward moves it by less than an ulp of its result, at most
// 2^-52 of the result's magnitude when it is normal; a sum whose result is
// subnormal is exact, and a product whose result is subnormal is moved by
// less than 2^-1074.
#include <cmath>

namespace fx::bound {

inline constexpr double kUlp = 0x1p-52;
inline constexpr double kTwoAndUlp = 0x1.0000000000001p+1;  // 2 + 2^-51 ≥ 2 + 2^-52
// At least the four products' 2^-1074 each, and 2^-52 of them again.
inline constexpr double kUnderflow = 0x1p-1071;

// The point the escape test reads, (x, y) = Ẑ + δ rounded up, and w, how
// far it may be from Z + δ: |Ẑ − Z| ≤ r, and each sum moved by at most
// 2^-52 of itself (exact when subnormal). The direct loop's point is then
// within E + w of (x, y).
struct ReadPoint {
  double x, y, w;
};
inline ReadPoint ReadPointOf(double X, double Y, double r, double a, double b) {
  const double x = X + a, y = Y + b;
  return {x, y, r + kUlp * (std::fabs(x) + std::fabs(y))};
}

// An upper bound of |(x, y)|: every operation rounded up.
inline double LengthUp(double x, double y) { return std::sqrt(x * x + y * y); }

// A lower bound of x² + y²: (−x)·x rounded up is −(x² rounded down).
inline double SquareDown(double x, double y) { return -((-x) * x + (-y) * y); }

// The stays side of the test: the direct loop's point is within h + Et ≤
// K_lo ≤ √L/(1 + u) of 0 (h ≥ |(x, y)|, Et ≥ its distance from it), and
// its R = ∘(∘(x²) + ∘(y²)) is at most |z_D|²·(1 + u)² ≤ L: the test does
// not fire.
inline bool SurelyStays(double h, double Et, double stay_limit) { return h + Et <= stay_limit; }

// The escapes side: |(x, y)|² ≥ SquareDown > t² with t ≥ K_hi + Et, so
// |z_D| > K_hi ≥ √L/(1 − u), and R ≥ |z_D|²·(1 − u)² > L: the test fires.
inline bool SurelyEscapes(double x, double y, double Et, double escape_limit) {
  const double t = escape_limit + Et;
  return SquareDown(x, y) > t * t;
}

// connset2's R at an iteration whose test does not fire lies between
// these two: R ≤ |z_D|²·(1 + u)² with |z_D| ≤ h + Et, and R ≥
// |z_D|²·(1 − u)² with |z_D| ≥ |(x, y)| − Et (0 where that is not above 0).
inline double SquareUpper(double h, double Et, double grow2) {
  const double up = h + Et;
  return (up * up) * grow2;
}
inline double SquareLower(double x, double y, double Et, double shrink2) {
  // sqrt rounded up is below √s·(1 + 2^-52), so l·(1 − 2^-52) is below √s.
  const double l = std::sqrt(SquareDown(x, y));
  const double l_down = -(kUlp * l - l);
  const double d = -(Et - l_down);  // l_down − Et rounded down
  if (!(d > 0)) return 0;
  return -(((-d) * d) * shrink2);
}

// The difference's step δ' = 2·Ẑ·δ + δ² + Δc in doubles, as
// ((2X + a)·a − (2Y + b)·b + p, (2X + a)·b + (2Y + b)·a + q), and an upper
// bound of its rounding: each of the ten operations moves its result by at
// most 2^-52 of it (the doubling is exact; a product's result also by up
// to 2^-1074), and the roundings of s = 2X + a and t = 2Y + b reach the
// result through the products, times |a| or |b|. With Q = (|s| + |t|)·
// (|a| + |b|), the four products are at most Q·(1 + 2^-52) + 4·2^-1074
// together, so the whole is at most
//   2^-52·(|a'| + |b'| + |x3| + |y3| + (2 + 2^-52)·Q) + 8·2^-1074 + ...
// which `rounding` bounds from above.
struct DeltaStep {
  double a, b, rounding;
};
inline DeltaStep StepDelta(double X, double Y, double a, double b, double p, double q) {
  const double s = (X + X) + a;
  const double t = (Y + Y) + b;
  const double x3 = s * a - t * b;
  const double y3 = s * b + t * a;
  const double a1 = x3 + p, b1 = y3 + q;
  const double Q = (std::fabs(s) + std::fabs(t)) * (std::fabs(a) + std::fabs(b));
  const double sum = (std::fabs(a1) + std::fabs(b1)) + (std::fabs(x3) + std::fabs(y3));
  return {a1, b1, kUlp * (sum + kTwoAndUlp * Q) + kUnderflow};
}

// The bound after a step from a point whose test did not fire. With
// z_D = Z + δ + e, |e| ≤ E, the direct loop's next point is
// z_D² + c_D + ρ (ρ its own rounding) and the reference's Z² + C + ρ_R, so
// the next e is
//   2·(Z + δ)·e + e²                       the bound's growth
//   + (2Ẑδ + δ² + Δc) − δ'                 the step's rounding, H
//   + 2·(Z − Ẑ)·δ                          the reference's double, times 2δ
//   + (c_D − C) − Δc                       the pixel's offset, each iteration
//   + ρ − ρ_R                              the two loops' own rounding
// with |Z + δ| ≤ h + w. `per_step` ≥ the offset's error plus 2ρ_B.
inline double GrownBound(double E, double h_w, double r, double a, double b, double H, double per_step) {
  return ((2 * h_w + E) * E + H) + ((2 * r) * (std::fabs(a) + std::fabs(b)) + per_step);
}

}  // namespace fx::bound
