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
template <class F>
struct Blaschke {
  FX_FORMAT_NAMES(F);
  Real A, B, S, D, T;

  // One application of f to (x, y); X2, Y2 are x², y² as stored. Returns
  // false, leaving the point alone, when the divisor is too near 0.
  bool Apply(Real& x, Real& y, const Real& X2, const Real& Y2) const {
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

template <class F>
Blaschke<F> BlaschkeOf(const BlaschkeJulia<F>& v) {
  return {v.A, v.B, v.S, v.D, v.T};
}

// What the rules of this family share: the orbit starts at the pixel's point,
// and its points run one after the other unless a rule says otherwise.
template <class F>
struct FromStartPoint : StopCount {
  FX_FORMAT_NAMES(F);
  static constexpr RowWay kRowWay = RowWay::kPointByPoint;
  using State = OrbitPointOf<F>;
  State Start(In<Real> x0, In<Real> y0) const { return {x0, y0}; }
};

// A rule of the maps with the parameter c = A + B·i.
template <class F>
struct WithAB : FromStartPoint<F> {
  typename F::Real A, B;
};

// What every rule's iteration names: its format's, its state and, in a rule
// of c = A + B·i, A and B.
#define FX_RULE_NAMES(F)  \
  FX_FORMAT_NAMES(F);     \
  using State = OrbitPointOf<F>
#define FX_AB_RULE_NAMES(F) \
  FX_RULE_NAMES(F);         \
  using WithAB<F>::A;       \
  using WithAB<F>::B

template <class V, class F = typename V::Format>
WithAB<F> WithABOf(const V& v) {
  return {{}, v.A, v.B};
}

template <class F>
struct Fillset1Rule : FromStartPoint<F> {
  FX_RULE_NAMES(F);
  Blaschke<F> f;
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
    constexpr fx::Real kXa = fx::Real::FromBits(0x3F5B645A);  // 0.857
    constexpr fx::Real kYa = fx::Real::FromBits(0x3F03D70A);  // 0.515, the arrival point is 0.857 − 0.515·i
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if ((x - kXa) * (x - kXa) + (y + kYa) * (y + kYa) < kMillionth) return StopAt(count, k);
    return !f.Apply(x, y, X2, Y2);  // count stays 0
  }
};

template <class F>
struct Fillset2Rule : FromStartPoint<F> {
  FX_RULE_NAMES(F);
  Blaschke<F> f;
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 < kTenToMinus10) return StopAt(count, k);
    if (X2 + Y2 > 10) return StopAt(count, k);
    return !f.Apply(x, y, X2, Y2);  // count stays 0
  }
};

// z³ − 3·P·z + c from the start point: escape from radius 3 first, then
// `arrived`, the arrival tests at the current point.
template <class F, class Arrived>
struct CubicRule : WithAB<F> {
  FX_AB_RULE_NAMES(F);
  Real P;
  Arrived arrived;
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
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
  template <class Value>
  bool operator()(const Value& x, const Value& y) const {
    constexpr fx::Real kXa = fx::Real::FromBits(0x3E26E979);  // 0.163
    constexpr fx::Real kYa = fx::Real::FromBits(0x3F076C8B);  // 0.529
    if ((x - kXa) * (x - kXa) + (y - kYa) * (y - kYa) < kMillionth) return true;
    return (x - kXa) * (x - kXa) + (y + kYa) * (y + kYa) < kMillionth;
  }
};

// Near 0.159 + 0.55·i.
struct Fillset4Arrival {
  template <class Value>
  bool operator()(const Value& x, const Value& y) const {
    constexpr fx::Real kXa = fx::Real::FromBits(0x3E22D0E5);  // 0.159
    constexpr fx::Real kYa = fx::Real::FromBits(0x3F0CCCCD);  // 0.55
    return (x - kXa) * (x - kXa) + (y - kYa) * (y - kYa) < kMillionth;
  }
};

template <class F>
struct Fillset5Rule : WithAB<F> {
  FX_AB_RULE_NAMES(F);
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) return StopAt(count, k);
    const Real X3 = X2 * x, Y3 = Y2 * y;
    y = ((6 * x) * y) * (X2 * X2 + Y2 * Y2) - (20 * X3) * Y3 + B;
    x = (X3 * X3 - Y3 * Y3) - ((15 * X2) * Y2) * (X2 - Y2) + A;
    return false;
  }
};

template <class F>
struct Fillset6Rule : WithAB<F> {
  FX_AB_RULE_NAMES(F);
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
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

template <class F>
struct Fillset7Rule : WithAB<F> {
  FX_AB_RULE_NAMES(F);
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 9) return StopAt(count, k);
    const Real W = y;  // the new x needs the old y
    y = -(((X2 - Y2) - x) * B - (A * y) * (1 - 2 * x));
    x = -(((X2 - Y2) - x) * A + (B * W) * (1 - 2 * x));
    return false;
  }
};

template <class F>
struct Fillset8Rule : WithAB<F> {
  FX_AB_RULE_NAMES(F);
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
    auto& [x, y] = z;
    const Real X2 = x * x, Y2 = y * y;
    if ((x + 1) * (x + 1) + y * y < kTenToMinus10) return StopAt(count, k);
    if (X2 + Y2 > 9) return StopAt(count, k);
    y = (2 * x) * y + B;
    x = (X2 - Y2) + A;
    return false;
  }
};

template <class F>
struct Fillset9Rule : WithAB<F> {
  FX_AB_RULE_NAMES(F);
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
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
template <class F, class Escaped>
struct QuadraticEscape : WithAB<F> {
  FX_AB_RULE_NAMES(F);
  static constexpr RowWay kRowWay = RowWay::kWholeRow;
  Escaped escaped;
  bool Step(State& z, Int k, Int& count, In<Real>, In<Real>) const {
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
  bool RowCounts(std::span<const Real> x0s, In<Real> y0, Int N, std::span<Int> counts) const {
    const QuadraticFormOf<F> form{.julia = true, .a = A, .b = B, .escape = 9, .escape_count = Escaped::kLaneCount};
    return QuadraticRowCounts(*this, form, x0s, y0, N, counts);
  }
};

// The count of an escaping point: its iteration, or one colour; kLaneCount
// says the same to the vector lanes (0: the iteration).
struct EscapeIteration {
  static constexpr int kLaneCount = 0;
  template <class Int>
  Int operator()(Int k) const { return k; }
};
struct EscapeColour {
  static constexpr int kLaneCount = 7;
  template <class Int>
  Int operator()(Int) const { return kLaneCount; }
};

}  // namespace

template <class F>
std::span<const RealParameterOf<F>> JuliaWithAB<F>::Parameters() {
  asked_ = {{{kPromptA, &A}, {kPromptB, &B}}};
  return asked_;
}

template <class F>
std::span<const RealParameterOf<F>> JuliaWithABP<F>::Parameters() {
  asked_ = {{{kPromptA, &A}, {kPromptB, &B}, {kPromptP, &P}}};
  return asked_;
}

template <class F>
void BlaschkeJulia<F>::FirstPrecomputation() {
  auto& A = this->A;
  auto& B = this->B;
  S = A * A + B * B;
  D = A * A - B * B;
  T = (2 * A) * B;
}

// The rule of each picture, for OrbitVariant.
template <class F>
static Fillset1Rule<F> RuleOf(const Fillset1Of<F>& v) { return {{}, BlaschkeOf(v)}; }
template <class F>
static Fillset2Rule<F> RuleOf(const Fillset2Of<F>& v) { return {{}, BlaschkeOf(v)}; }
template <class F>
static CubicRule<F, Fillset3Arrival> RuleOf(const Fillset3Of<F>& v) { return {WithABOf(v), v.P, {}}; }
template <class F>
static CubicRule<F, Fillset4Arrival> RuleOf(const Fillset4Of<F>& v) { return {WithABOf(v), v.P, {}}; }
template <class F>
static Fillset5Rule<F> RuleOf(const Fillset5Of<F>& v) { return {WithABOf(v)}; }
template <class F>
static Fillset6Rule<F> RuleOf(const Fillset6Of<F>& v) { return {WithABOf(v)}; }
template <class F>
static Fillset7Rule<F> RuleOf(const Fillset7Of<F>& v) { return {WithABOf(v)}; }
template <class F>
static Fillset8Rule<F> RuleOf(const Fillset8Of<F>& v) { return {WithABOf(v)}; }
template <class F>
static Fillset9Rule<F> RuleOf(const Fillset9Of<F>& v) { return {WithABOf(v)}; }
template <class F>
static QuadraticEscape<F, EscapeIteration> RuleOf(const Fillset10Of<F>& v) { return {WithABOf(v), {}}; }
template <class F>
static QuadraticEscape<F, EscapeColour> RuleOf(const Fillset11Of<F>& v) { return {WithABOf(v), {}}; }

#define FX_JULIA_PARAMETERS(V, F) template struct V<F>;
FX_EVERY_FORMAT(FX_JULIA_PARAMETERS, JuliaWithAB)
FX_EVERY_FORMAT(FX_JULIA_PARAMETERS, JuliaWithABP)
FX_EVERY_FORMAT(FX_JULIA_PARAMETERS, BlaschkeJulia)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset1Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset2Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset3Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset4Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset5Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset6Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset7Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset8Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset9Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset10Of)
FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Fillset11Of)
// The deep pictures in exact arithmetic: their parameters, and their own
// loop, the reference the proven counts are held to on short loops.
template struct JuliaWithAB<ExactFormat>;
FX_ORBIT_VARIANT(Fillset10Of, ExactFormat)
FX_ORBIT_VARIANT(Fillset11Of, ExactFormat)

}  // namespace fx
