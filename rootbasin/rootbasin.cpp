#include "rootbasin/rootbasin.hpp"

#include "orbit/orbit_lanes.hpp"
#include "orbit/orbit_variant_members.hpp"

namespace fx {

namespace {

// 0.000001
constexpr Real kEps = Real::FromBits(0x358637BD);
// 0.86603, the imaginary part of the complex cube roots of 1 as they are
// tested (not √3/2)
constexpr Real kRootIm = Real::FromBits(0x3F5DB424);
// 0.5
constexpr Real kHalf = Real::FromBits(0x3F000000);

// What the rules of this family share: Newton's method from the pixel's
// point, every test bounded by ε.
struct NewtonRule : StopCount {
  static constexpr RowWay kRowWay = RowWay::kPointByPoint;
  using State = OrbitPoint;
  Real Eps;
  State Start(Real x0, Real y0) const { return {x0, y0}; }
};

struct Rootbasin1Rule : NewtonRule {
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    Real X2 = x * x, Y2 = y * y;
    const Real TX = X2 * 3, TY = Y2 * 3;
    const Real DEN = ((X2 * X2) * (X2 + TY) + (Y2 * Y2) * (TX + Y2)) * 4;
    if (DEN < Eps) return true;
    const Real RE = (((X2 + TY) * TX + TY * TY + 1) * X2 + (Y2 * Y2 - 1) * TY) * x;
    const Real IM = (((X2 + TY) * X2 + (TY * Y2 - 1)) * TX + (TY * Y2 + 1) * Y2) * y;
    x = RE / DEN;
    y = IM / DEN;
    X2 = x * x;
    Y2 = y * y;
    if ((x - 1) * (x - 1) + Y2 < Eps) {
      count = Rem(k, 2) + 1;
      return true;
    }
    if ((x + 1) * (x + 1) + Y2 < Eps) {
      count = Rem(k, 2) + 3;
      return true;
    }
    if ((y - 1) * (y - 1) + X2 < Eps) {
      count = Rem(k, 2) + 5;
      return true;
    }
    if ((y + 1) * (y + 1) + X2 < Eps) {
      count = Rem(k, 2) + 7;
      return true;
    }
    return false;
  }
};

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

// The iteration of z³ − 1 from z0; `arrived(x, y, k, Eps)` gives the count
// of the new point, or 0 to go on. The count is 0 whenever the loop goes on,
// so it is no part of the state.
template <class Arrived>
struct CubeOfUnityRule : NewtonRule {
  Arrived arrived;
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    if (!CubeOfUnityStep(z.x, z.y, Eps)) return true;
    count = arrived(z.x, z.y, k, Eps);
    return count != 0;
  }
};

// By root and the arrival iteration modulo 4.
struct Rootbasin2Arrival {
  Int16 operator()(Real x, Real y, Int16 k, Real Eps) const {
    if ((x - 1) * (x - 1) + y * y < Eps) return Rem(k, 4) + 1;
    if ((x + kHalf) * (x + kHalf) + (y - kRootIm) * (y - kRootIm) < Eps) return Rem(k, 4) + 5;
    if ((x + kHalf) * (x + kHalf) + (y + kRootIm) * (y + kRootIm) < Eps) return Rem(k, 4) + 9;
    return 0;
  }
};

// The root 1 alone.
struct Rootbasin4Arrival {
  Int16 operator()(Real x, Real y, Int16, Real Eps) const {
    if ((x - 1) * (x - 1) + y * y < Eps) return 7;
    return 0;
  }
};

// The new point of 2z³ − z − 1 is set afresh within the iteration.
struct Rootbasin3Rule : NewtonRule {
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    const Real DEN = ((3 * X2 + (6 * Y2 - 1)) * X2 + (3 * Y2 + 1) * Y2) * 12 + 1;
    if (DEN < Eps) return true;
    const Real RE = ((24 * x) * (2 * Y2 + X2) - 4 * x + 6) * X2 +
                    ((6 * Y2) * ((2 * x) * (2 * Y2 + 1) - 1) - 1);
    const Real IM = (4 * y) * (((2 * X2 + (4 * Y2 - 1)) * X2 - x) * 3 + (6 * Y2 + 1) * Y2);
    const Real XN = RE / DEN, YN = IM / DEN;
    if ((XN - x) * (XN - x) + (YN - y) * (YN - y) < Eps) return StopAt(count, k);
    x = XN;
    y = YN;
    return false;
  }
};

}  // namespace

void NewtonVariant::SecondPrecomputation() { Eps = kEps; }

// The rule of each picture, for OrbitVariant.
static Rootbasin1Rule RuleOf(const Rootbasin1& v) { return {{{}, v.Eps}}; }
static CubeOfUnityRule<Rootbasin2Arrival> RuleOf(const Rootbasin2& v) { return {{{}, v.Eps}, {}}; }
static Rootbasin3Rule RuleOf(const Rootbasin3& v) { return {{{}, v.Eps}}; }
static CubeOfUnityRule<Rootbasin4Arrival> RuleOf(const Rootbasin4& v) { return {{{}, v.Eps}, {}}; }

template struct OrbitVariant<Rootbasin1>;
template struct OrbitVariant<Rootbasin2>;
template struct OrbitVariant<Rootbasin3>;
template struct OrbitVariant<Rootbasin4>;

}  // namespace fx
