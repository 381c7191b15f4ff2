#pragma once
// The Mandelbrot-type sets: every pixel is a parameter c = x0 + y0·i.
#include <span>

#include "common/image_frame.hpp"
#include "common/orbit_cycle.hpp"

namespace fx {

// z⁶ + c from 0, escape tested before the step.
struct Connset1 : MapVariantBase {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
};

// z² + c from c; a point that stays gets 200 × its closest approach to 0.
struct Connset2 : MapVariantBase {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
};

// c·z·(1 − z) from the critical point 1/2, escape tested after the step.
struct Connset3 : MapVariantBase {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
};

// z² + c from c; a point that stays gets the iteration of its closest approach.
struct Connset4 : MapVariantBase {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
};

// z² + c from 0, the plainest; RowCountsFast gives PointCountFast of a row.
struct Connset5 : MapVariantBase {
  static constexpr FamilyText kFamily = kMandelbrotFamily;
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
  bool RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const;
};

}  // namespace fx
