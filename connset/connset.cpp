#include "connset/connset.hpp"

#include "orbit/orbit_lanes.hpp"
#include "orbit/orbit_variant_members.hpp"
#include "orbit/quadratic_lanes.hpp"

namespace fx {
namespace {

// The orbit of the rules of z^d + c: from 0, its points one after the other
// unless a rule says otherwise.
struct FromZero : StopCount {
  static constexpr RowWay kRowWay = RowWay::kPointByPoint;
  using State = OrbitPoint;
  State Start(Real, Real) const { return {0, 0}; }
};

struct Connset1Rule : FromZero {
  bool Step(State& z, Int16 k, Int16& count, Real x0, Real y0) const {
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
struct ClosestState {
  Real x, y, M;
  float closest;  // the iteration as a whole number, kept without padding
};
static_assert(sizeof(ClosestState) == 4 * sizeof(float), "no padding to hide a repeat");

template <bool kKeepIteration>
struct ClosestApproach {
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  using State = ClosestState;
  State Start(Real x0, Real y0) const { return {x0, y0, 4, 0}; }
  bool Step(State& z, Int16 k, Int16& count, Real x0, Real y0) const {
    auto& [x, y, M, closest] = z;
    const Real X2 = x * x, Y2 = y * y;
    const Real R = X2 + Y2;
    if (R > 4) return StopAt(count, k);
    if (R < M) {
      M = R;
      if (kKeepIteration) closest = static_cast<float>(k.value());
    }
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
    return false;
  }
  Int16 Finish(const State& z, Int16 escaped) const {
    if (escaped != 0) return escaped;
    return kKeepIteration ? Int16(static_cast<int>(z.closest)) : FloorToInt16(z.M * 200);
  }
  // A row in the vector lanes where the machine has them; a point that
  // stays is finished here from the M and iteration its lane ended with.
  bool RowCounts(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const {
    return QuadraticRowCounts(
        *this, QuadraticForm{.julia = false, .closest_approach = true, .escape = 4, .escape_count = 0}, x0s, y0,
        N, counts);
  }
  Int16 LaneFinish(Real M, float closest) const { return Finish(State{0, 0, M, closest}, 0); }
};

struct Connset3Rule : StopCount {
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  using State = OrbitPoint;
  State Start(Real, Real) const { return {0.5f, 0}; }
  bool Step(State& z, Int16 k, Int16& count, Real x0, Real y0) const {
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
  bool RowCounts(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const {
    return QuadraticRowCounts(*this, QuadraticForm{.julia = false, .logistic = true, .escape = 4, .escape_count = 0},
                              x0s, y0, N, counts);
  }
};

struct Connset5Rule : FromZero {
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  bool Step(State& z, Int16 k, Int16& count, Real x0, Real y0) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) return StopAt(count, k);
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
    return false;
  }
  // A row in the vector lanes where the machine has them.
  bool RowCounts(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const {
    return QuadraticRowCounts(*this, QuadraticForm{.julia = false, .escape = 4, .escape_count = 0},
                              x0s, y0, N, counts);
  }
};

}  // namespace

// The rule of each picture, for OrbitVariant.
static Connset1Rule RuleOf(const Connset1&) { return {}; }
static ClosestApproach<false> RuleOf(const Connset2&) { return {}; }
static Connset3Rule RuleOf(const Connset3&) { return {}; }
static ClosestApproach<true> RuleOf(const Connset4&) { return {}; }
static Connset5Rule RuleOf(const Connset5&) { return {}; }

template struct OrbitVariant<Connset1>;
template struct OrbitVariant<Connset2>;
template struct OrbitVariant<Connset3>;
template struct OrbitVariant<Connset4>;
template struct OrbitVariant<Connset5>;

}  // namespace fx
