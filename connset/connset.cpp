#include "connset/connset.hpp"

#include "orbit/orbit_lanes.hpp"
#include "orbit/orbit_variant_members.hpp"
#include "orbit/quadratic_lanes.hpp"

namespace fx {
namespace {

// The orbit of the rules of z^d + c: from 0, its points one after the other
// unless a rule says otherwise.
template <class F>
struct FromZero : StopCount {
  FX_FORMAT_NAMES(F);
  static constexpr RowWay kRowWay = RowWay::kPointByPoint;
  using State = OrbitPointOf<F>;
  State Start(In<Real>, In<Real>) const { return {0, 0}; }
};

template <class F>
struct Connset1Rule : FromZero<F> {
  FX_FORMAT_NAMES(F);
  using State = OrbitPointOf<F>;
  bool Step(State& z, Int k, Int& count, In<Real> x0, In<Real> y0) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) return StopAt(count, k);
    const Real X3 = X2 * x, Y3 = Y2 * y;
    y = (6 * x * y) * (X2 * X2 + Y2 * Y2) - (20 * X3) * Y3 + y0;
    x = (X3 * X3 - Y3 * Y3) - (15 * X2 * Y2) * (X2 - Y2) + x0;
    return false;
  }
};

// The orbit of z² + c from c, shared by the two closest-approach pictures:
// each iteration's R = x² + y² goes to M, the smallest R so far, before the
// step, and `closest` keeps the iteration that found it. Both belong to the
// state the loop hands on. A point that escapes counts its iteration; one
// that stays gets 200 × M, or with kKeepIteration the iteration of M.
template <class F>
struct ClosestState {
  using Format = F;
  typename F::Real x, y, M;
  typename F::KeptCount closest;  // the iteration as a whole number, kept without padding
  // The kept iteration is 0 or a positive whole number, never −0 or NaN:
  // as a single it is the same only as itself.
  bool Same(const ClosestState& o) const {
    return F::Same(x, o.x) && F::Same(y, o.y) && F::Same(M, o.M) && closest == o.closest;
  }
};
static_assert(sizeof(ClosestState<SingleFormat>) == 4 * sizeof(float), "no padding to hide a repeat");

template <class F, bool kKeepIteration>
struct ClosestApproach {
  FX_FORMAT_NAMES(F);
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  using State = ClosestState<F>;
  using KeptCount = typename F::KeptCount;
  State Start(In<Real> x0, In<Real> y0) const { return {x0, y0, 4, 0}; }
  bool Step(State& z, Int k, Int& count, In<Real> x0, In<Real> y0) const {
    auto& [x, y, M, closest] = z;
    const Real X2 = x * x, Y2 = y * y;
    const Real R = X2 + Y2;
    if (R > 4) return StopAt(count, k);
    if (R < M) {
      M = R;
      if (kKeepIteration) closest = static_cast<KeptCount>(k.value());
    }
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
    return false;
  }
  Int Finish(const State& z, Int escaped) const {
    if (escaped != 0) return escaped;
    return kKeepIteration ? Int(static_cast<int>(z.closest)) : F::FloorToInt(z.M * 200);
  }
  // A row in the vector lanes where the machine has them; a point that
  // stays is finished here from the M and iteration its lane ended with.
  bool RowCounts(std::span<const Real> x0s, In<Real> y0, Int N, std::span<Int> counts) const {
    return QuadraticRowCounts(
        *this, QuadraticFormOf<F>{.julia = false, .closest_approach = true, .escape = 4, .escape_count = 0}, x0s,
        y0, N, counts);
  }
  Int LaneFinish(const Real& M, KeptCount closest) const { return Finish(State{0, 0, M, closest}, 0); }
};

template <class F>
struct Connset3Rule : StopCount {
  FX_FORMAT_NAMES(F);
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  using State = OrbitPointOf<F>;
  State Start(const Real&, const Real&) const { return {0.5f, 0}; }
  bool Step(State& z, Int k, Int& count, In<Real> x0, In<Real> y0) const {
    auto& [x, y] = z;
    const Real p = x0 * x - y0 * y;
    const Real q = 1 - x;
    const Real s = y0 * x + x0 * y;
    x = p * q + s * y;
    y = (-p) * y + s * q;
    if (x * x + y * y > 4) return StopAt(count, k);
    return false;
  }
  // A row in the vector lanes where the machine has them.
  bool RowCounts(std::span<const Real> x0s, In<Real> y0, Int N, std::span<Int> counts) const {
    return QuadraticRowCounts(
        *this, QuadraticFormOf<F>{.julia = false, .logistic = true, .escape = 4, .escape_count = 0}, x0s, y0, N,
        counts);
  }
};

template <class F>
struct Connset5Rule : FromZero<F> {
  FX_FORMAT_NAMES(F);
  using State = OrbitPointOf<F>;
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  bool Step(State& z, Int k, Int& count, In<Real> x0, In<Real> y0) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) return StopAt(count, k);
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
    return false;
  }
  // A row in the vector lanes where the machine has them.
  bool RowCounts(std::span<const Real> x0s, In<Real> y0, Int N, std::span<Int> counts) const {
    return QuadraticRowCounts(*this, QuadraticFormOf<F>{.julia = false, .escape = 4, .escape_count = 0}, x0s, y0,
                              N, counts);
  }
};

}  // namespace

// The rule of each picture, for OrbitVariant.
template <class F>
static Connset1Rule<F> RuleOf(const Connset1Of<F>&) { return {}; }
template <class F>
static ClosestApproach<F, false> RuleOf(const Connset2Of<F>&) { return {}; }
template <class F>
static Connset3Rule<F> RuleOf(const Connset3Of<F>&) { return {}; }
template <class F>
static ClosestApproach<F, true> RuleOf(const Connset4Of<F>&) { return {}; }
template <class F>
static Connset5Rule<F> RuleOf(const Connset5Of<F>&) { return {}; }

FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Connset1Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Connset2Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Connset3Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Connset4Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Connset5Of)
// The deep pictures in exact arithmetic: their own loop, the reference the
// proven counts are held to on short loops.
FX_ORBIT_VARIANT(Connset2Of, ExactFormat)
FX_ORBIT_VARIANT(Connset5Of, ExactFormat)

}  // namespace fx
