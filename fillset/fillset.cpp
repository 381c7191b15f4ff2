#include "fillset/fillset.hpp"

#include "common/orbit_cycle.hpp"
#include "common/orbit_lanes.hpp"
#include "common/quadratic_lanes.hpp"

namespace fx {
namespace {

constexpr const char* kPromptA = "パラメータ　A = ";
constexpr const char* kPromptB = "パラメータ　B = ";
constexpr const char* kPromptP = "パラメータ　P = ";

constexpr Real kHalf = Real::FromBits(0x3F000000);          // 0.5
constexpr Real kMillionth = Real::FromBits(0x358637BD);     // 1e-6
constexpr Real kTenToMinus10 = Real::FromBits(0x2EDBE6FF);  // 1e-10
constexpr Real kBillion = Real::FromBits(0x4E6E6B28);       // 1e9

// Each rule is written once, its loop watched by `Cycle`: NoOrbitCycle gives
// the literal loop, OrbitCycle the one that stops at an exact repeat. That is
// exact here because the point (x, y) is all an iteration hands to the next:
// the step and the tests read only it and the picture's constants (A, B, P
// and what is precomputed from them), every other name is set afresh within
// the iteration, and k appears only in the count of a test that fires. A
// repeated point therefore repeats iterations that neither stopped nor
// failed, and so would every later one.
struct Point {
  Real x, y;
};
static_assert(sizeof(Point) == 2 * sizeof(float), "compared as bytes: no padding");

// z² + c from the start point until it leaves the disc of radius 3; the
// escaping iteration k is turned into the count by `escaped`. One iteration
// at a time, so that a row's orbits can also run interleaved.
template <class Escaped>
struct QuadraticEscape {
  Real A, B;
  Escaped escaped;

  using State = Point;
  State Start(Real x0, Real y0) const { return {x0, y0}; }
  bool Step(Point& z, Int16 k, Int16& count, Real, Real) const {
    Real& x = z.x;
    Real& y = z.y;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) {
      count = escaped(k);
      return true;
    }
    y = (2 * x) * y + B;
    x = (X2 - Y2) + A;
    return false;
  }
};

constexpr auto kEscapeIteration = [](Int16 k) { return k; };
constexpr auto kEscapeColour = [](Int16) { return Int16(7); };

// z³ − 3·P·z + c from the start point: escape from radius 3 first, then
// `arrived`, the arrival tests at the current point.
template <class Cycle, class Arrived>
Int16 CubicCount(Real x0, Real y0, Int16 N, Real A, Real B, Real P, Arrived arrived) {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) {
      count = k;
      break;
    }
    if (arrived(x, y)) {
      count = k;
      break;
    }
    y = B - ((P - X2) * 3 + Y2) * y;
    x = A - ((P + Y2) * 3 - X2) * x;
  }
  return count;
}

}  // namespace

std::span<const RealParameter> JuliaWithAB::Parameters() {
  asked_ = {{{kPromptA, &A}, {kPromptB, &B}}};
  return asked_;
}

std::span<const RealParameter> JuliaWithABP::Parameters() {
  asked_ = {{{kPromptA, &A}, {kPromptB, &B}, {kPromptP, &P}}};
  return asked_;
}

void BlaschkeJulia::FirstPrecomputation() {
  S = A * A + B * B;
  D = A * A - B * B;
  T = (2 * A) * B;
}

bool BlaschkeJulia::Apply(Real& x, Real& y, Real X2, Real Y2) const {
  const Real R = X2 + Y2;
  const Real R1 = R + 1;
  // |1 + c̄·z|²
  const Real DEN = (S * R + (A * x + B * y) * 2) + 1;
  if (Abs(DEN) < kTenToMinus10) return false;
  // z·(z + c)·(1 + c·z̄)
  const Real RE = (D * R + (A * x - B * y) * R1) + (X2 - Y2);
  const Real IM = (T * R + (A * y + B * x) * R1) + (2 * x) * y;
  y = IM / DEN;
  x = RE / DEN;
  return true;
}

template <class Cycle>
Int16 Fillset1::Count(Real x0, Real y0, Int16 N) const {
  constexpr Real kXa = Real::FromBits(0x3F5B645A);  // 0.857
  constexpr Real kYa = Real::FromBits(0x3F03D70A);  // 0.515, the arrival point is 0.857 − 0.515·i
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    if ((x - kXa) * (x - kXa) + (y + kYa) * (y + kYa) < kMillionth) {
      count = k;
      break;
    }
    if (!Apply(x, y, X2, Y2)) break;  // count stays 0
  }
  return count;
}

template <class Cycle>
Int16 Fillset2::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 < kTenToMinus10) {
      count = k;
      break;
    }
    if (X2 + Y2 > 10) {
      count = k;
      break;
    }
    if (!Apply(x, y, X2, Y2)) break;  // count stays 0
  }
  return count;
}

template <class Cycle>
Int16 Fillset3::Count(Real x0, Real y0, Int16 N) const {
  constexpr Real kXa = Real::FromBits(0x3E26E979);  // 0.163
  constexpr Real kYa = Real::FromBits(0x3F076C8B);  // 0.529
  return CubicCount<Cycle>(x0, y0, N, A, B, P, [&](Real x, Real y) {
    if ((x - kXa) * (x - kXa) + (y - kYa) * (y - kYa) < kMillionth) return true;
    return (x - kXa) * (x - kXa) + (y + kYa) * (y + kYa) < kMillionth;
  });
}

template <class Cycle>
Int16 Fillset4::Count(Real x0, Real y0, Int16 N) const {
  constexpr Real kXa = Real::FromBits(0x3E22D0E5);  // 0.159
  constexpr Real kYa = Real::FromBits(0x3F0CCCCD);  // 0.55
  return CubicCount<Cycle>(x0, y0, N, A, B, P, [&](Real x, Real y) {
    return (x - kXa) * (x - kXa) + (y - kYa) * (y - kYa) < kMillionth;
  });
}

template <class Cycle>
Int16 Fillset5::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) {
      count = k;
      break;
    }
    const Real X3 = X2 * x, Y3 = Y2 * y;
    y = ((6 * x) * y) * (X2 * X2 + Y2 * Y2) - (20 * X3) * Y3 + B;
    x = (X3 * X3 - Y3 * Y3) - ((15 * X2) * Y2) * (X2 - Y2) + A;
  }
  return count;
}

template <class Cycle>
Int16 Fillset6::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    if (Abs(y) > 70) {
      count = k;
      break;
    }
    const Real E1 = Exp(y);
    const Real E2 = Exp(-y);
    const Real T1 = (Sin(x) * (E1 + E2)) * kHalf;  // Re sin z
    const Real T2 = (Cos(x) * (E1 - E2)) * kHalf;  // Im sin z
    y = B * T1 + A * T2;
    x = A * T1 - B * T2;
  }
  return count;
}

template <class Cycle>
Int16 Fillset7::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) {
      count = k;
      break;
    }
    const Real W = y;  // the new x needs the old y
    y = -(((X2 - Y2) - x) * B - (A * y) * (1 - 2 * x));
    x = -(((X2 - Y2) - x) * A + (B * W) * (1 - 2 * x));
  }
  return count;
}

template <class Cycle>
Int16 Fillset8::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    if ((x + 1) * (x + 1) + y * y < kTenToMinus10) {
      count = k;
      break;
    }
    if (X2 + Y2 > 9) {
      count = k;
      break;
    }
    y = (2 * x) * y + B;
    x = (X2 - Y2) + A;
  }
  return count;
}

template <class Cycle>
Int16 Fillset9::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real U = B * x;
    const Real V = B * y;
    const bool right_of_bound = U > 70;  // one-sided: a large negative U only shrinks e^U
    const bool far_round = Abs(V) > kBillion;
    if (right_of_bound || far_round) {
      count = k;
      break;
    }
    const Real E = Exp(U) * A;
    y = Sin(V) * E;
    x = Cos(V) * E;
  }
  return count;
}

template <class Cycle>
Int16 Fillset10::Count(Real x0, Real y0, Int16 N) const {
  return OrbitCount<Cycle>(QuadraticEscape{A, B, kEscapeIteration}, x0, y0, N);
}

bool Fillset10::RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N,
                              std::span<Int16> counts) const {
  return QuadraticRowCounts(QuadraticEscape{A, B, kEscapeIteration},
                            QuadraticForm{.julia = true, .a = A, .b = B, .escape = 9, .escape_count = 0},
                            x0s, y0, N, counts);
}

template <class Cycle>
Int16 Fillset11::Count(Real x0, Real y0, Int16 N) const {
  return OrbitCount<Cycle>(QuadraticEscape{A, B, kEscapeColour}, x0, y0, N);
}

bool Fillset11::RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N,
                              std::span<Int16> counts) const {
  return QuadraticRowCounts(QuadraticEscape{A, B, kEscapeColour},
                            QuadraticForm{.julia = true, .a = A, .b = B, .escape = 9, .escape_count = 7},
                            x0s, y0, N, counts);
}

FX_LITERAL_AND_FAST_POINT_COUNT(Fillset1, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset2, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset3, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset4, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset5, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset6, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset7, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset8, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset9, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset10, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Fillset11, Count)

}  // namespace fx
