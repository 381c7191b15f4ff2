#pragma once
// The Mandelbrot-type sets: every pixel is a parameter c = x0 + y0·i. Each
// program is one variant, its count an orbit rule (connset.cpp), in any
// number format F; ConnsetNOf<F> is the variant, ConnsetN the machine's.
#include "deep/orbit/deep_view.hpp"
#include "frame/image_frame.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

inline constexpr FamilyText kMandelbrotFamily{"マンデルブロ集合表示プログラム", "Re c", "Im c"};

// z⁶ + c from 0, escape tested before the step.
template <class F>
struct Connset1Of : MapVariantBase<F>, OrbitVariant<Connset1Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};
using Connset1 = Connset1Of<SingleFormat>;

// z² + c from c; a point that stays gets 200 × its closest approach to 0.
template <class F>
struct Connset2Of : MapVariantBase<F>, OrbitVariant<Connset2Of<F>, F> {
  static constexpr CountMeaning kCount{
      "its inside is shaded by the orbit's closest approach, not by an iteration"};
  static constexpr FamilyText kFamily = kMandelbrotFamily;
  static constexpr DeepRule kDeepRule = DeepRule::kConnset2;  // deep views at a number of bits
};
using Connset2 = Connset2Of<SingleFormat>;

// c·z·(1 − z) from the critical point 1/2, escape tested after the step.
template <class F>
struct Connset3Of : MapVariantBase<F>, OrbitVariant<Connset3Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};
using Connset3 = Connset3Of<SingleFormat>;

// z² + c from c; a point that stays gets the iteration of its closest approach.
template <class F>
struct Connset4Of : MapVariantBase<F>, OrbitVariant<Connset4Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
  static constexpr FamilyText kFamily = kMandelbrotFamily;
};
using Connset4 = Connset4Of<SingleFormat>;

// z² + c from 0, the plainest; its row's orbits run interleaved.
template <class F>
struct Connset5Of : MapVariantBase<F>, OrbitVariant<Connset5Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
  static constexpr FamilyText kFamily = kMandelbrotFamily;
  static constexpr DeepRule kDeepRule = DeepRule::kConnset5;  // deep views at a number of bits
};
using Connset5 = Connset5Of<SingleFormat>;

}  // namespace fx
