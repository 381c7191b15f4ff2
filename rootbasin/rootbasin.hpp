#pragma once
// Newton's method from every pixel: z0 = x0 + y0·i is the starting point, and
// the count says where (and when) the iteration settled; each picture's
// count is an orbit rule (rootbasin.cpp).
#include "frame/image_frame.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

inline constexpr FamilyText kNewtonFamily{"ニュートン法による解法プログラム", "Re z0", "Im z0"};

// What the four pictures share: the family's texts and the tolerance ε, set
// once per run. ε bounds both the denominator guard and every arrival test.
struct NewtonVariant : NoParameters, NoFirstPrecomputation {
  static constexpr FamilyText kFamily = kNewtonFamily;
  void SecondPrecomputation();
  Real Eps;
};

// z⁴ − 1: by root (1, −1, i, −i) and the parity of the arrival iteration.
struct Rootbasin1 : NewtonVariant, OrbitVariant<Rootbasin1> {};

// z³ − 1: by root and the arrival iteration modulo 4.
struct Rootbasin2 : NewtonVariant, OrbitVariant<Rootbasin2> {};

// 2z³ − z − 1: by the iteration whose step is shorter than √ε.
struct Rootbasin3 : NewtonVariant, OrbitVariant<Rootbasin3> {};

// z³ − 1: the basin of the root 1 alone.
struct Rootbasin4 : NewtonVariant, OrbitVariant<Rootbasin4> {};

}  // namespace fx
