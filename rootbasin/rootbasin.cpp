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
template <class F>
struct NewtonRule : StopCount {
  FX_FORMAT_NAMES(F);
  static constexpr RowWay kRowWay = RowWay::kPointByPoint;
  using State = OrbitPointOf<F>;
  Real Eps;
  State Start(In<Real> x0, In<Real> y0) const { return {x0, y0}; }
};

// What a rule's iteration names: its format's, its state and ε.
#define FX_NEWTON_NAMES(F)      \
  FX_FORMAT_NAMES(F);           \
  using State = OrbitPointOf<F>; \
  using NewtonRule<F>::Eps

template <class F>
struct Rootbasin1Rule : NewtonRule<F> {
  FX_NEWTON_NAMES(F);
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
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
template <class Real>
bool CubeOfUnityStep(Real& x, Real& y, const Real& Eps) {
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
template <class F, class Arrived>
struct CubeOfUnityRule : NewtonRule<F> {
  FX_NEWTON_NAMES(F);
  Arrived arrived;
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
    if (!CubeOfUnityStep(z.x, z.y, Eps)) return true;
    count = arrived(z.x, z.y, k, Eps);
    return count != 0;
  }
};

// By root and the arrival iteration modulo 4.
struct Rootbasin2Arrival {
  template <class Value, class Int>
  Int operator()(const Value& x, const Value& y, Int k, const Value& Eps) const {
    if ((x - 1) * (x - 1) + y * y < Eps) return Rem(k, 4) + 1;
    if ((x + kHalf) * (x + kHalf) + (y - kRootIm) * (y - kRootIm) < Eps) return Rem(k, 4) + 5;
    if ((x + kHalf) * (x + kHalf) + (y + kRootIm) * (y + kRootIm) < Eps) return Rem(k, 4) + 9;
    return 0;
  }
};

// The root 1 alone.
struct Rootbasin4Arrival {
  template <class Value, class Int>
  Int operator()(const Value& x, const Value& y, Int, const Value& Eps) const {
    if ((x - 1) * (x - 1) + y * y < Eps) return 7;
    return 0;
  }
};

// The new point of 2z³ − z − 1 is set afresh within the iteration.
template <class F>
struct Rootbasin3Rule : NewtonRule<F> {
  FX_NEWTON_NAMES(F);
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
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

template <class F>
void NewtonVariant<F>::SecondPrecomputation() {
  Eps = kEps;
}

// The rule of each picture, for OrbitVariant.
template <class F>
static Rootbasin1Rule<F> RuleOf(const Rootbasin1Of<F>& v) { return {{{}, v.Eps}}; }
template <class F>
static CubeOfUnityRule<F, Rootbasin2Arrival> RuleOf(const Rootbasin2Of<F>& v) { return {{{}, v.Eps}, {}}; }
template <class F>
static Rootbasin3Rule<F> RuleOf(const Rootbasin3Of<F>& v) { return {{{}, v.Eps}}; }
template <class F>
static CubeOfUnityRule<F, Rootbasin4Arrival> RuleOf(const Rootbasin4Of<F>& v) { return {{{}, v.Eps}, {}}; }

#define FX_NEWTON_VARIANT(V, F) template struct V<F>;
FX_EVERY_FORMAT(FX_NEWTON_VARIANT, NewtonVariant)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Rootbasin1Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Rootbasin2Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Rootbasin3Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Rootbasin4Of)

}  // namespace fx
