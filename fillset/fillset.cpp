#include "fillset/fillset.hpp"

#include "orbit/orbit_lanes.hpp"
#include "orbit/orbit_variant_members.hpp"
#include "orbit/quadratic_lanes.hpp"

namespace fx {
namespace {

constexpr const char* kPromptA = "パラメータ　A = ";
constexpr const char* kPromptB = "パラメータ　B = ";
constexpr const char* kPromptP = "パラメータ　P = ";

constexpr Real kHalf = Real::FromBits(0x3F000000);          // 0.5
constexpr Real kMillionth = Real::FromBits(0x358637BD);     // 1e-6
constexpr Real kTenToMinus10 = Real::FromBits(0x2EDBE6FF);  // 1e-10
constexpr Real kBillion = Real::FromBits(0x4E6E6B28);       // 1e9

// The map z·(z + c)/(1 + c̄·z) with the picture's constants, shared by the
// two pictures of that map.
struct Blaschke {
  Real A, B, S, D, T;

  // One application of f to (x, y); X2, Y2 are x², y² as stored. Returns
  // false, leaving the point alone, when the divisor is too near 0.
  bool Apply(Real& x, Real& y, Real X2, Real Y2) const {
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
};

Blaschke BlaschkeOf(const BlaschkeJulia& v) { return {v.A, v.B, v.S, v.D, v.T}; }

// What the rules of this family share: the orbit starts at the pixel's point,
// and its points run one after the other unless a rule says otherwise.
struct FromStartPoint : StopCount {
  static constexpr RowWay kRowWay = RowWay::kPointByPoint;
  using State = OrbitPoint;
  State Start(Real x0, Real y0) const { return {x0, y0}; }
};

// A rule of the maps with the parameter c = A + B·i.
struct WithAB : FromStartPoint {
  Real A, B;
};

template <class V>
WithAB WithABOf(const V& v) {
  return {{}, v.A, v.B};
}

struct Fillset1Rule : FromStartPoint {
  Blaschke f;
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    constexpr Real kXa = Real::FromBits(0x3F5B645A);  // 0.857
    constexpr Real kYa = Real::FromBits(0x3F03D70A);  // 0.515, the arrival point is 0.857 − 0.515·i
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if ((x - kXa) * (x - kXa) + (y + kYa) * (y + kYa) < kMillionth) return StopAt(count, k);
    return !f.Apply(x, y, X2, Y2);  // count stays 0
  }
};

struct Fillset2Rule : FromStartPoint {
  Blaschke f;
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 < kTenToMinus10) return StopAt(count, k);
    if (X2 + Y2 > 10) return StopAt(count, k);
    return !f.Apply(x, y, X2, Y2);  // count stays 0
  }
};

// z³ − 3·P·z + c from the start point: escape from radius 3 first, then
// `arrived`, the arrival tests at the current point.
template <class Arrived>
struct CubicRule : WithAB {
  Real P;
  Arrived arrived;
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) return StopAt(count, k);
    if (arrived(x, y)) return StopAt(count, k);
    y = B - ((P - X2) * 3 + Y2) * y;
    x = A - ((P + Y2) * 3 - X2) * x;
    return false;
  }
};

// Near 0.163 ± 0.529·i.
struct Fillset3Arrival {
  bool operator()(Real x, Real y) const {
    constexpr Real kXa = Real::FromBits(0x3E26E979);  // 0.163
    constexpr Real kYa = Real::FromBits(0x3F076C8B);  // 0.529
    if ((x - kXa) * (x - kXa) + (y - kYa) * (y - kYa) < kMillionth) return true;
    return (x - kXa) * (x - kXa) + (y + kYa) * (y + kYa) < kMillionth;
  }
};

// Near 0.159 + 0.55·i.
struct Fillset4Arrival {
  bool operator()(Real x, Real y) const {
    constexpr Real kXa = Real::FromBits(0x3E22D0E5);  // 0.159
    constexpr Real kYa = Real::FromBits(0x3F0CCCCD);  // 0.55
    return (x - kXa) * (x - kXa) + (y - kYa) * (y - kYa) < kMillionth;
  }
};

struct Fillset5Rule : WithAB {
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) return StopAt(count, k);
    const Real X3 = X2 * x, Y3 = Y2 * y;
    y = ((6 * x) * y) * (X2 * X2 + Y2 * Y2) - (20 * X3) * Y3 + B;
    x = (X3 * X3 - Y3 * Y3) - ((15 * X2) * Y2) * (X2 - Y2) + A;
    return false;
  }
};

struct Fillset6Rule : WithAB {
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    if (Abs(y) > 70) return StopAt(count, k);
    const Real E1 = Exp(y);
    const Real E2 = Exp(-y);
    const Real T1 = (Sin(x) * (E1 + E2)) * kHalf;  // Re sin z
    const Real T2 = (Cos(x) * (E1 - E2)) * kHalf;  // Im sin z
    y = B * T1 + A * T2;
    x = A * T1 - B * T2;
    return false;
  }
};

struct Fillset7Rule : WithAB {
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) return StopAt(count, k);
    const Real W = y;  // the new x needs the old y
    y = -(((X2 - Y2) - x) * B - (A * y) * (1 - 2 * x));
    x = -(((X2 - Y2) - x) * A + (B * W) * (1 - 2 * x));
    return false;
  }
};

struct Fillset8Rule : WithAB {
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if ((x + 1) * (x + 1) + y * y < kTenToMinus10) return StopAt(count, k);
    if (X2 + Y2 > 9) return StopAt(count, k);
    y = (2 * x) * y + B;
    x = (X2 - Y2) + A;
    return false;
  }
};

struct Fillset9Rule : WithAB {
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real U = B * x;
    const Real V = B * y;
    const bool right_of_bound = U > 70;  // one-sided: a large negative U only shrinks e^U
    const bool far_round = Abs(V) > kBillion;
    if (right_of_bound || far_round) return StopAt(count, k);
    const Real E = Exp(U) * A;
    y = Sin(V) * E;
    x = Cos(V) * E;
    return false;
  }
};

// z² + c from the start point until it leaves the disc of radius 3; the
// escaping iteration k is turned into the count by `escaped`, and a row is
// counted in the vector lanes where the machine has them.
template <class Escaped>
struct QuadraticEscape : WithAB {
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  Escaped escaped;
  bool Step(State& z, Int16 k, Int16& count, Real, Real) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) {
      count = escaped(k);
      return true;
    }
    y = (2 * x) * y + B;
    x = (X2 - Y2) + A;
    return false;
  }
  bool RowCounts(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const {
    const QuadraticForm form{.julia = true, .a = A, .b = B, .escape = 9, .escape_count = Escaped::kLaneCount};
    return QuadraticRowCounts(*this, form, x0s, y0, N, counts);
  }
};

// The count of an escaping point: its iteration, or one colour; kLaneCount
// says the same to the vector lanes (0: the iteration).
struct EscapeIteration {
  static constexpr int kLaneCount = 0;
  Int16 operator()(Int16 k) const { return k; }
};
struct EscapeColour {
  static constexpr int kLaneCount = 7;
  Int16 operator()(Int16) const { return kLaneCount; }
};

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

// The rule of each picture, for OrbitVariant.
static Fillset1Rule RuleOf(const Fillset1& v) { return {{}, BlaschkeOf(v)}; }
static Fillset2Rule RuleOf(const Fillset2& v) { return {{}, BlaschkeOf(v)}; }
static CubicRule<Fillset3Arrival> RuleOf(const Fillset3& v) { return {WithABOf(v), v.P, {}}; }
static CubicRule<Fillset4Arrival> RuleOf(const Fillset4& v) { return {WithABOf(v), v.P, {}}; }
static Fillset5Rule RuleOf(const Fillset5& v) { return {WithABOf(v)}; }
static Fillset6Rule RuleOf(const Fillset6& v) { return {WithABOf(v)}; }
static Fillset7Rule RuleOf(const Fillset7& v) { return {WithABOf(v)}; }
static Fillset8Rule RuleOf(const Fillset8& v) { return {WithABOf(v)}; }
static Fillset9Rule RuleOf(const Fillset9& v) { return {WithABOf(v)}; }
static QuadraticEscape<EscapeIteration> RuleOf(const Fillset10& v) { return {WithABOf(v), {}}; }
static QuadraticEscape<EscapeColour> RuleOf(const Fillset11& v) { return {WithABOf(v), {}}; }

template struct OrbitVariant<Fillset1>;
template struct OrbitVariant<Fillset2>;
template struct OrbitVariant<Fillset3>;
template struct OrbitVariant<Fillset4>;
template struct OrbitVariant<Fillset5>;
template struct OrbitVariant<Fillset6>;
template struct OrbitVariant<Fillset7>;
template struct OrbitVariant<Fillset8>;
template struct OrbitVariant<Fillset9>;
template struct OrbitVariant<Fillset10>;
template struct OrbitVariant<Fillset11>;

}  // namespace fx
