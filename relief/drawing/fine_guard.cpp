#include "relief/drawing/fine_guard.hpp"

#include <algorithm>
#include <cmath>

namespace fx {

// Why the check holds. FinePixelIntensity raises an error only where a
// store to a single overflows, where it divides by an exact 0, or where a
// grid index leaves the grid; everything else it does is comparisons,
// Floor to a range it tests, and square roots of sums of squares. Taking
// the steps in order:
//
// - The normal planes: A, B of length at most 1 over x ≤ 640, y ≤ 400, the
//   division by C only where C is not 0: below kLimit when (1040 + |D|)/|C|
//   is. The length of N is then finite, and dividing by it only where it is
//   not 0 gives components of at most 1.
// - N·L is at most |L| (1 + 2^-20): the light is at most kMaxLight long.
// - R = 2 (N·L) N − L: with N of length 1 within 2^-20 and N·L rounded
//   once, |R|² = |L|² + 4 (N·L)² (|N|² − 1/(1 + δ)) with |δ| ≤ 2^-23, so
//   |R| ≥ |L| / 2 > 0 once |L| ≥ kMinLight (far above the least normal
//   single, so no component is lost to underflow); R divided by its length
//   has components of at most 1.
// - dx, dy, sp, tp, Xw, Zw, Yw: bounded below by their magnitudes, each
//   bound taken with every term at its largest: below kLimit each. The
//   divisions by den and B happen only where den is not 0 (checked: a den
//   of 0 makes every pixel fail) and B is not 0 (tested in the code).
// - The march toward the light: t = (c − X)/LtX with c ≤ 32767, divided
//   only when SgnX is not 0, which then needs LtX not 0; yr, zr (xr) from
//   |t| and the light; f lies in 0..1 and h between two heights, so h is at
//   most the largest |height| (below kLimit). The indices are those the
//   march tests: c between 1 and NX − 3 by its loop, r from Floor within
//   1..NY − 3, and r + 1 ≤ NY − 2.
// - E = eye − (Xw, Yw, Zw) is 0 only where the world point is the eye: the
//   eye's x or z lies outside what Xw or Zw can be over the triangle (their
//   range from the corners of the pixels' box, widened by far more than
//   their rounding), so E is not 0 and E/|E| has components of at most 1.
// - The intensity is at most 0.7 |N·L| + 0.15 + 0.3 (1 + 2^-18) and its
//   colour Floor(I / 1.15 × 14) + 1 stays far inside 16 bits while
//   |L| ≤ kMaxLight.
//
// All bounds are worked in double with kLimit ten million times below the
// largest single, so their own rounding cannot matter.

namespace {

constexpr double kLimit = 1e30;
constexpr double kMinLight = 1e-10;
constexpr double kMaxLight = 1000;

bool Within(double v) { return std::isfinite(v) && v < kLimit; }
double Mag(Real v) { return std::fabs(static_cast<double>(v.value())); }

// The range of sp·a + tp·b (a, b in −1..1) over the range of sp and tp.
struct Range {
  double low, high;
};
Range Combine(Range sp, Range tp, double a, double b) {
  const double c[4] = {sp.low * a + tp.low * b, sp.low * a + tp.high * b, sp.high * a + tp.low * b,
                       sp.high * a + tp.high * b};
  return Range{*std::min_element(c, c + 4), *std::max_element(c, c + 4)};
}

}  // namespace

FineGuardScene GuardOfScene(const ReliefScene& s) {
  FineGuardScene g;
  const double lx = Mag(s.LtX), ly = Mag(s.LtY), lz = Mag(s.LtZ);
  const double light = std::sqrt(lx * lx + ly * ly + lz * lz);
  if (!(light >= kMinLight && light <= kMaxLight)) return g;
  if ((s.SgnX != 0 && s.LtX.value() == 0) || (s.SgnZ != 0 && s.LtZ.value() == 0)) return g;
  if (!Within(Mag(s.Xfrom)) || !Within(Mag(s.Yfrom)) || !Within(Mag(s.Zfrom))) return g;
  const int columns = std::clamp(s.NX.value(), 0, kReliefGridSize);
  const int rows = std::clamp(s.NY.value(), 0, kReliefGridSize);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (!Within(Mag(s.H(c, r)))) return g;
    }
  }
  g.safe = true;
  return g;
}

bool FinePixelsCannotFail(const ReliefScene& s, const FineGuardScene& g, const FineTriangle& t,
                          const SpanTable& spans) {
  if (!g.safe || t.den.value() == 0) return false;
  if (FirstScreenRow(spans) > LastScreenRow(spans)) return true;  // no pixel
  for (const PlaneCoefficients& p : t.normal) {
    if (p.C.value() != 0 && !Within((1040 + Mag(p.D)) / Mag(p.C))) return false;
  }
  // The pixels' box: the screen rows of the spans, the columns that the
  // drawing takes of them.
  const int first = FirstScreenRow(spans).value(), last = LastScreenRow(spans).value();
  int from = kScreenWidth, to = -1;
  for (int y = first; y <= last; ++y) {
    from = std::min(from, std::max(spans.SpanLeft[y].value(), 0));
    to = std::max(to, std::min(spans.SpanRight[y].value(), kScreenWidth - 1));
  }
  if (from > to) return true;  // no pixel
  const double x_low = from, x_high = to, y_low = first, y_high = last;
  const double sx1 = t.SX1.value(), sy1 = t.SY1.value();
  const double dx = std::max(std::fabs(x_low - sx1), std::fabs(x_high - sx1));
  const double dy = std::max(std::fabs(y_low - sy1), std::fabs(y_high - sy1));
  const double den = Mag(t.den);
  const double sp = (Mag(t.dSY3) * dx + Mag(t.dSX3) * dy) / den;
  const double tp = (Mag(t.dSX2) * dy + Mag(t.dSY2) * dx) / den;
  const double X = std::fabs(t.c1.value()) + sp + tp;
  const double Z = std::fabs(t.r1.value()) + sp + tp;
  const PlaneCoefficients& w = t.surface;
  const double Y = w.B.value() == 0 ? 0 : (Mag(w.A) * X + Mag(w.C) * Z + Mag(w.D)) / Mag(w.B);
  if (!Within(dx) || !Within(dy) || !Within(sp) || !Within(tp) || !Within(X) || !Within(Y) ||
      !Within(Z)) {
    return false;
  }
  for (const auto& [sign, divisor] : {std::pair{s.SgnX, s.LtX}, std::pair{s.SgnZ, s.LtZ}}) {
    if (sign == 0) continue;
    const double step = (32768 + X + Z) / Mag(divisor);
    const double reach = step * (Mag(s.LtX) + Mag(s.LtY) + Mag(s.LtZ)) + X + Y + Z;
    if (!Within(step) || !Within(reach)) return false;
  }
  // The ranges of sp and tp: linear over the pixels' box, so at its corners.
  Range sp_range{INFINITY, -INFINITY}, tp_range{INFINITY, -INFINITY};
  for (const double x : {x_low, x_high}) {
    for (const double y : {y_low, y_high}) {
      const double ex = x - sx1, ey = y - sy1;
      const double a = (t.dSY3.value() * ex - t.dSX3.value() * ey) / t.den.value();
      const double b = (t.dSX2.value() * ey - t.dSY2.value() * ex) / t.den.value();
      sp_range = {std::min(sp_range.low, a), std::max(sp_range.high, a)};
      tp_range = {std::min(tp_range.low, b), std::max(tp_range.high, b)};
    }
  }
  const double margin = 1e-4 * (1 + X + Z);
  const Range xw = Combine(sp_range, tp_range, t.dX2.value(), t.dX3.value());
  const Range zw = Combine(sp_range, tp_range, t.dZ2.value(), t.dZ3.value());
  const double eye_x = s.Xfrom.value() - t.c1.value(), eye_z = s.Zfrom.value() - t.r1.value();
  const bool apart_in_x = eye_x < xw.low - margin || eye_x > xw.high + margin;
  const bool apart_in_z = eye_z < zw.low - margin || eye_z > zw.high + margin;
  return apart_in_x || apart_in_z;
}

}  // namespace fx
