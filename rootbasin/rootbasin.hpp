#pragma once
// Newton's method from every pixel: z0 = x0 + y0·i is the starting point, and
// the count says where (and when) the iteration settled. PointCountFast is
// the same rule, stopped early once the orbit repeats.
#include "common/image_frame.hpp"

namespace fx {

// What the four pictures share: the family's texts and the tolerance ε, set
// once per run. ε bounds both the denominator guard and every arrival test.
struct NewtonVariant : MapVariantBase {
  static constexpr FamilyText kFamily = kNewtonFamily;
  void SecondPrecomputation();
  Real Eps;
};

// z⁴ − 1: by root (1, −1, i, −i) and the parity of the arrival iteration.
struct Rootbasin1 : NewtonVariant {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z³ − 1: by root and the arrival iteration modulo 4.
struct Rootbasin2 : NewtonVariant {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// 2z³ − z − 1: by the iteration whose step is shorter than √ε.
struct Rootbasin3 : NewtonVariant {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

// z³ − 1: the basin of the root 1 alone.
struct Rootbasin4 : NewtonVariant {
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;

 private:
  template <class Cycle>
  Int16 Count(Real x0, Real y0, Int16 N) const;
};

}  // namespace fx
