#pragma once
// The Julia sets: every pixel is a start point z = x0 + y0·i of the orbit of
// one map f. Each program is one variant: its parameters, and an orbit rule
// (fillset.cpp), the iteration with its stopping tests. A count is the
// iteration whose test fired, so a start point that stops at once gets 1 and
// one that never stops 0.
#include <array>
#include <span>

#include "deep/orbit/deep_view.hpp"
#include "frame/image_frame.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

inline constexpr FamilyText kJuliaFamily{"ジュリア集合表示プログラム", "Re z", "Im z"};

// Each variant is a template over its number format F (FillsetNOf<F>);
// FillsetN is the machine's.

// The parameter c = A + B·i (or, in fillset9, two real coefficients).
template <class F>
struct JuliaWithAB : NoSecondPrecomputation {
  static constexpr FamilyText kFamily = kJuliaFamily;
  typename F::Real A = 0, B = 0;
  std::span<const RealParameterOf<F>> Parameters();

 private:
  std::array<RealParameterOf<F>, 2> asked_{};
};

// c = A + B·i and the coefficient P of the cubic maps.
template <class F>
struct JuliaWithABP : NoFirstPrecomputation, NoSecondPrecomputation {
  static constexpr FamilyText kFamily = kJuliaFamily;
  typename F::Real A = 0, B = 0, P = 0;
  std::span<const RealParameterOf<F>> Parameters();

 private:
  std::array<RealParameterOf<F>, 3> asked_{};
};

// z·(z + c)/(1 + c̄·z): S = |c|², D = Re c², T = Im c², computed once.
template <class F>
struct BlaschkeJulia : JuliaWithAB<F> {
  typename F::Real S = 0, D = 0, T = 0;
  void FirstPrecomputation();
};

// Arrival within 10⁻³ of 0.857 − 0.515·i; no escape test.
template <class F>
struct Fillset1Of : BlaschkeJulia<F>, OrbitVariant<Fillset1Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset1 = Fillset1Of<SingleFormat>;

// Arrival within 10⁻⁵ of 0, or escape from the disc of radius √10.
template <class F>
struct Fillset2Of : BlaschkeJulia<F>, OrbitVariant<Fillset2Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset2 = Fillset2Of<SingleFormat>;

// z³ − 3·P·z + c: escape, or arrival near 0.163 ± 0.529·i.
template <class F>
struct Fillset3Of : JuliaWithABP<F>, OrbitVariant<Fillset3Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset3 = Fillset3Of<SingleFormat>;

// z³ − 3·P·z + c: escape, or arrival near 0.159 + 0.55·i.
template <class F>
struct Fillset4Of : JuliaWithABP<F>, OrbitVariant<Fillset4Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset4 = Fillset4Of<SingleFormat>;

// z⁶ + c, escape from radius 3.
template <class F>
struct Fillset5Of : JuliaWithAB<F>, NoFirstPrecomputation, OrbitVariant<Fillset5Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset5 = Fillset5Of<SingleFormat>;

// c·sin z, until |Im z| > 70.
template <class F>
struct Fillset6Of : JuliaWithAB<F>, NoFirstPrecomputation, OrbitVariant<Fillset6Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset6 = Fillset6Of<SingleFormat>;

// c·z·(1 − z), escape from radius 3.
template <class F>
struct Fillset7Of : JuliaWithAB<F>, NoFirstPrecomputation, OrbitVariant<Fillset7Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset7 = Fillset7Of<SingleFormat>;

// z² + c: escape from radius 3, or arrival within 10⁻⁵ of −1.
template <class F>
struct Fillset8Of : JuliaWithAB<F>, NoFirstPrecomputation, OrbitVariant<Fillset8Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset8 = Fillset8Of<SingleFormat>;

// A·e^(B·z) with real A, B: until B·Re z > 70 or |B·Im z| > 10⁹.
template <class F>
struct Fillset9Of : JuliaWithAB<F>, NoFirstPrecomputation, OrbitVariant<Fillset9Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Fillset9 = Fillset9Of<SingleFormat>;

// z² + c, escape from radius 3; its row's orbits run interleaved.
template <class F>
struct Fillset10Of : JuliaWithAB<F>, NoFirstPrecomputation, OrbitVariant<Fillset10Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
  static constexpr DeepRule kDeepRule = DeepRule::kFillset10;  // deep views at a number of bits
};
using Fillset10 = Fillset10Of<SingleFormat>;

// z² + c in two colours: every escaping point gets count 7, the rest 0.
template <class F>
struct Fillset11Of : JuliaWithAB<F>, NoFirstPrecomputation, OrbitVariant<Fillset11Of<F>, F> {
  static constexpr CountMeaning kCount{
      "it gives every escaping point one colour, whatever its iteration"};
  static constexpr DeepRule kDeepRule = DeepRule::kFillset11;  // deep views at a number of bits
};
using Fillset11 = Fillset11Of<SingleFormat>;

}  // namespace fx
