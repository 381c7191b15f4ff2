#include "rootbasin/rootbasin.hpp"

#include "common/orbit_cycle.hpp"

namespace fx {

namespace {

// 0.000001
constexpr Real kEps = Real::FromBits(0x358637BD);
// 0.86603, the imaginary part of the complex cube roots of 1 as they are
// tested (not √3/2)
constexpr Real kRootIm = Real::FromBits(0x3F5DB424);
// 0.5
constexpr Real kHalf = Real::FromBits(0x3F000000);

// Each rule is written once, its loop watched by `Cycle`: NoOrbitCycle gives
// the literal loop, OrbitCycle the one that stops at an exact repeat. That is
// exact here because the point (x, y) is all an iteration hands to the next:
// the step and the tests read only it and ε, every other name (the squares,
// the new point of rootbasin3, the count of the z³ − 1 pictures, which is 0
// whenever the loop goes on) is set afresh within the iteration, and k
// appears only in the count of a test that fires. A repeated point therefore
// repeats iterations that neither stopped nor failed, and so would every
// later one.
struct Point {
  Real x, y;
};
static_assert(sizeof(Point) == 2 * sizeof(float), "compared as bytes: no padding");

// One Newton step for z³ − 1, z ← (2z³ + 1)/(3z²), shared by the two
// pictures of that polynomial. False when the denominator is below ε: the
// point is given up before any division.
bool CubeOfUnityStep(Real& x, Real& y, Real Eps) {
  const Real X2 = x * x, Y2 = y * y;
  const Real X4 = X2 * X2, Y4 = Y2 * Y2, XY = X2 * Y2;
  const Real DEN = (2 * XY + X4 + Y4) * 9;
  if (DEN < Eps) return false;
  const Real RE = (2 * X4 * x + 4 * x * XY + X2 + (2 * x * Y4 - Y2)) * 3;
  const Real IM = (6 * y) * (2 * XY - x + X4 + Y4);
  x = RE / DEN;
  y = IM / DEN;
  return true;
}

// The iteration of z³ − 1 from z0; `arrived(x, y, k)` gives the count of the
// new point, or 0 to go on.
template <class Cycle, class Arrived>
Int16 CubeOfUnityCount(Real x0, Real y0, Int16 N, Real Eps, Arrived arrived) {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    if (!CubeOfUnityStep(x, y, Eps)) break;
    count = arrived(x, y, k);
    if (count != 0) break;
  }
  return count;
}

}  // namespace

void NewtonVariant::SecondPrecomputation() { Eps = kEps; }

template <class Cycle>
Int16 Rootbasin1::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    Real X2 = x * x, Y2 = y * y;
    const Real TX = X2 * 3, TY = Y2 * 3;
    const Real DEN = ((X2 * X2) * (X2 + TY) + (Y2 * Y2) * (TX + Y2)) * 4;
    if (DEN < Eps) break;
    const Real RE = (((X2 + TY) * TX + TY * TY + 1) * X2 + (Y2 * Y2 - 1) * TY) * x;
    const Real IM = (((X2 + TY) * X2 + (TY * Y2 - 1)) * TX + (TY * Y2 + 1) * Y2) * y;
    x = RE / DEN;
    y = IM / DEN;
    X2 = x * x;
    Y2 = y * y;
    if ((x - 1) * (x - 1) + Y2 < Eps) {
      count = Rem(k, 2) + 1;
      break;
    }
    if ((x + 1) * (x + 1) + Y2 < Eps) {
      count = Rem(k, 2) + 3;
      break;
    }
    if ((y - 1) * (y - 1) + X2 < Eps) {
      count = Rem(k, 2) + 5;
      break;
    }
    if ((y + 1) * (y + 1) + X2 < Eps) {
      count = Rem(k, 2) + 7;
      break;
    }
  }
  return count;
}

template <class Cycle>
Int16 Rootbasin2::Count(Real x0, Real y0, Int16 N) const {
  return CubeOfUnityCount<Cycle>(x0, y0, N, Eps, [this](Real x, Real y, Int16 k) -> Int16 {
    if ((x - 1) * (x - 1) + y * y < Eps) return Rem(k, 4) + 1;
    if ((x + kHalf) * (x + kHalf) + (y - kRootIm) * (y - kRootIm) < Eps) return Rem(k, 4) + 5;
    if ((x + kHalf) * (x + kHalf) + (y + kRootIm) * (y + kRootIm) < Eps) return Rem(k, 4) + 9;
    return 0;
  });
}

template <class Cycle>
Int16 Rootbasin4::Count(Real x0, Real y0, Int16 N) const {
  return CubeOfUnityCount<Cycle>(x0, y0, N, Eps, [this](Real x, Real y, Int16) -> Int16 {
    if ((x - 1) * (x - 1) + y * y < Eps) return 7;
    return 0;
  });
}

template <class Cycle>
Int16 Rootbasin3::Count(Real x0, Real y0, Int16 N) const {
  Cycle cycle;
  Real x = x0, y = y0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(Point{x, y}, N)) break;
    const Real X2 = x * x, Y2 = y * y;
    const Real DEN = ((3 * X2 + (6 * Y2 - 1)) * X2 + (3 * Y2 + 1) * Y2) * 12 + 1;
    if (DEN < Eps) break;
    const Real RE = ((24 * x) * (2 * Y2 + X2) - 4 * x + 6) * X2 +
                    ((6 * Y2) * ((2 * x) * (2 * Y2 + 1) - 1) - 1);
    const Real IM = (4 * y) * (((2 * X2 + (4 * Y2 - 1)) * X2 - x) * 3 + (6 * Y2 + 1) * Y2);
    const Real XN = RE / DEN, YN = IM / DEN;
    if ((XN - x) * (XN - x) + (YN - y) * (YN - y) < Eps) {
      count = k;
      break;
    }
    x = XN;
    y = YN;
  }
  return count;
}

FX_LITERAL_AND_FAST_POINT_COUNT(Rootbasin1, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Rootbasin2, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Rootbasin3, Count)
FX_LITERAL_AND_FAST_POINT_COUNT(Rootbasin4, Count)

}  // namespace fx
