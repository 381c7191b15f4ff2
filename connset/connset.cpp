#include "connset/connset.hpp"

#include "common/orbit_lanes.hpp"
#include "common/quadratic_lanes.hpp"

namespace fx {
namespace {

// Each rule is written once, with its loop watched by `Cycle`: NoOrbitCycle
// gives the literal loop, OrbitCycle the one that stops at an exact repeat.
struct Point {
  Real x, y;
};

template <class Cycle>
Int16 Connset1Count(Real x0, Real y0, Int16 N) {
  Cycle cycle;
  Real x = 0, y = 0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) {
      count = k;
      break;
    }
    const Real X3 = X2 * x, Y3 = Y2 * y;
    y = (6 * x * y) * (X2 * X2 + Y2 * Y2) - (20 * X3) * Y3 + y0;
    x = (X3 * X3 - Y3 * Y3) - (15 * X2 * Y2) * (X2 - Y2) + x0;
  }
  return count;
}

// The orbit of z² + c from c, shared by the two closest-approach pictures:
// each iteration's R = x² + y² goes to `seen` before the step. M, the
// smallest R so far, and `closest`, the iteration that found it, belong to
// the state the loop carries. Returns the iteration that escaped, or 0.
struct ClosestState {
  Real x, y, M;
  float closest;  // the iteration as a whole number, kept without padding
};

template <class Cycle, bool kKeepIteration>
Int16 OrbitFromC(Real x0, Real y0, Int16 N, Real& M, Int16& closest) {
  Cycle cycle;
  Real x = x0, y = y0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(ClosestState{x, y, M, static_cast<float>(closest.value())}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    const Real R = X2 + Y2;
    if (R > 4) return k;
    if (R < M) {
      M = R;
      if (kKeepIteration) closest = k;
    }
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
  }
  return 0;
}

template <class Cycle>
Int16 Connset2Count(Real x0, Real y0, Int16 N) {
  Real M = 4;
  Int16 unused = 0;
  Int16 count = OrbitFromC<Cycle, false>(x0, y0, N, M, unused);
  if (count == 0) count = FloorToInt16(M * 200);
  return count;
}

template <class Cycle>
Int16 Connset4Count(Real x0, Real y0, Int16 N) {
  Real M = 4;
  Int16 closest = 0;
  const Int16 escaped = OrbitFromC<Cycle, true>(x0, y0, N, M, closest);
  return escaped == 0 ? closest : escaped;
}

template <class Cycle>
Int16 Connset3Count(Real x0, Real y0, Int16 N) {
  Cycle cycle;
  Real x = 0.5f, y = 0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real p = x0 * x - y0 * y;
    const Real q = 1 - x;
    const Real s = y0 * x + x0 * y;
    x = p * q + s * y;
    y = (-p) * y + s * q;
    if (x * x + y * y > 4) {
      count = k;
      break;
    }
  }
  return count;
}

// One iteration at a time, so that a row's orbits can also run interleaved.
struct Connset5Rule {
  using State = Point;
  State Start(Real, Real) const { return {0, 0}; }
  bool Step(Point& z, Int16 k, Int16& count, Real x0, Real y0) const {
    Real& x = z.x;
    Real& y = z.y;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) {
      count = k;
      return true;
    }
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
    return false;
  }
};

template <class Cycle>
Int16 Connset5Count(Real x0, Real y0, Int16 N) {
  return OrbitCount<Cycle>(Connset5Rule{}, x0, y0, N);
}

}  // namespace

FX_LITERAL_AND_FAST_POINT_COUNT(Connset1, Connset1Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Connset2, Connset2Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Connset3, Connset3Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Connset4, Connset4Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Connset5, Connset5Count)

bool Connset5::RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N,
                             std::span<Int16> counts) const {
  return QuadraticRowCounts(Connset5Rule{}, QuadraticForm{.julia = false, .escape = 4, .escape_count = 0},
                            x0s, y0, N, counts);
}

}  // namespace fx
