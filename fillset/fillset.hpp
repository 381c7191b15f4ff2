#pragma once
// The Julia sets: every pixel is a start point z = x0 + y0·i of the orbit of
// one map f. Each program is one variant: its parameters, and an orbit rule
// (fillset.cpp), the iteration with its stopping tests. A count is the
// iteration whose test fired, so a start point that stops at once gets 1 and
// one that never stops 0.
#include <array>
#include <span>

#include "frame/image_frame.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

inline constexpr FamilyText kJuliaFamily{"ジュリア集合表示プログラム", "Re z", "Im z"};

// The parameter c = A + B·i (or, in fillset9, two real coefficients).
struct JuliaWithAB : NoSecondPrecomputation {
  static constexpr FamilyText kFamily = kJuliaFamily;
  Real A = 0, B = 0;
  std::span<const RealParameter> Parameters();

 private:
  std::array<RealParameter, 2> asked_{};
};

// c = A + B·i and the coefficient P of the cubic maps.
struct JuliaWithABP : NoFirstPrecomputation, NoSecondPrecomputation {
  static constexpr FamilyText kFamily = kJuliaFamily;
  Real A = 0, B = 0, P = 0;
  std::span<const RealParameter> Parameters();

 private:
  std::array<RealParameter, 3> asked_{};
};

// z·(z + c)/(1 + c̄·z): S = |c|², D = Re c², T = Im c², computed once.
struct BlaschkeJulia : JuliaWithAB {
  Real S = 0, D = 0, T = 0;
  void FirstPrecomputation();
};

// Arrival within 10⁻³ of 0.857 − 0.515·i; no escape test.
struct Fillset1 : BlaschkeJulia, OrbitVariant<Fillset1> {};

// Arrival within 10⁻⁵ of 0, or escape from the disc of radius √10.
struct Fillset2 : BlaschkeJulia, OrbitVariant<Fillset2> {};

// z³ − 3·P·z + c: escape, or arrival near 0.163 ± 0.529·i.
struct Fillset3 : JuliaWithABP, OrbitVariant<Fillset3> {};

// z³ − 3·P·z + c: escape, or arrival near 0.159 + 0.55·i.
struct Fillset4 : JuliaWithABP, OrbitVariant<Fillset4> {};

// z⁶ + c, escape from radius 3.
struct Fillset5 : JuliaWithAB, NoFirstPrecomputation, OrbitVariant<Fillset5> {};

// c·sin z, until |Im z| > 70.
struct Fillset6 : JuliaWithAB, NoFirstPrecomputation, OrbitVariant<Fillset6> {};

// c·z·(1 − z), escape from radius 3.
struct Fillset7 : JuliaWithAB, NoFirstPrecomputation, OrbitVariant<Fillset7> {};

// z² + c: escape from radius 3, or arrival within 10⁻⁵ of −1.
struct Fillset8 : JuliaWithAB, NoFirstPrecomputation, OrbitVariant<Fillset8> {};

// A·e^(B·z) with real A, B: until B·Re z > 70 or |B·Im z| > 10⁹.
struct Fillset9 : JuliaWithAB, NoFirstPrecomputation, OrbitVariant<Fillset9> {};

// z² + c, escape from radius 3; its row's orbits run interleaved.
struct Fillset10 : JuliaWithAB, NoFirstPrecomputation, OrbitVariant<Fillset10> {};

// z² + c in two colours: every escaping point gets count 7, the rest 0.
struct Fillset11 : JuliaWithAB, NoFirstPrecomputation, OrbitVariant<Fillset11> {};

}  // namespace fx
