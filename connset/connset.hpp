#pragma once
// The Mandelbrot-type sets: every pixel is a parameter c = x0 + y0·i. Each
// program is one variant, its count an orbit rule (connset.cpp).
#include "frame/image_frame.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

inline constexpr FamilyText kMandelbrotFamily{"マンデルブロ集合表示プログラム", "Re c", "Im c"};

// z⁶ + c from 0, escape tested before the step.
struct Connset1 : MapVariantBase, OrbitVariant<Connset1> {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};

// z² + c from c; a point that stays gets 200 × its closest approach to 0.
struct Connset2 : MapVariantBase, OrbitVariant<Connset2> {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};

// c·z·(1 − z) from the critical point 1/2, escape tested after the step.
struct Connset3 : MapVariantBase, OrbitVariant<Connset3> {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};

// z² + c from c; a point that stays gets the iteration of its closest approach.
struct Connset4 : MapVariantBase, OrbitVariant<Connset4> {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};

// z² + c from 0, the plainest; its row's orbits run interleaved.
struct Connset5 : MapVariantBase, OrbitVariant<Connset5> {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};

}  // namespace fx
