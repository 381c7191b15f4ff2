#pragma once
// Newton's method from every pixel: z0 = x0 + y0·i is the starting point, and
// the count says where (and when) the iteration settled; each picture's
// count is an orbit rule (rootbasin.cpp), in any number format F:
// RootbasinNOf<F> is the variant, RootbasinN the machine's.
#include "frame/image_frame.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

inline constexpr FamilyText kNewtonFamily{"ニュートン法による解法プログラム", "Re z0", "Im z0"};

// What the four pictures share: the family's texts and the tolerance ε, set
// once per run. ε bounds both the denominator guard and every arrival test.
template <class F>
struct NewtonVariant : NoParameters<F>, NoFirstPrecomputation {
  static constexpr FamilyText kFamily = kNewtonFamily;
  void SecondPrecomputation();
  typename F::Real Eps;
};

// z⁴ − 1: by root (1, −1, i, −i) and the parity of the arrival iteration.
template <class F>
struct Rootbasin1Of : NewtonVariant<F>, OrbitVariant<Rootbasin1Of<F>, F> {
  static constexpr CountMeaning kCount{
      "its colours are the root reached and the parity of the arrival's iteration"};
};
using Rootbasin1 = Rootbasin1Of<SingleFormat>;

// z³ − 1: by root and the arrival iteration modulo 4.
template <class F>
struct Rootbasin2Of : NewtonVariant<F>, OrbitVariant<Rootbasin2Of<F>, F> {
  static constexpr CountMeaning kCount{
      "its colours are the root reached and the arrival's iteration modulo 4"};
};
using Rootbasin2 = Rootbasin2Of<SingleFormat>;

// 2z³ − z − 1: by the iteration whose step is shorter than √ε.
template <class F>
struct Rootbasin3Of : NewtonVariant<F>, OrbitVariant<Rootbasin3Of<F>, F> {
  static constexpr CountMeaning kCount = kIterationCount;
};
using Rootbasin3 = Rootbasin3Of<SingleFormat>;

// z³ − 1: the basin of the root 1 alone.
template <class F>
struct Rootbasin4Of : NewtonVariant<F>, OrbitVariant<Rootbasin4Of<F>, F> {
  static constexpr CountMeaning kCount{
      "it colours the basin of the root 1 alone"};
};
using Rootbasin4 = Rootbasin4Of<SingleFormat>;

}  // namespace fx
