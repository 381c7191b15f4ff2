#pragma once
// A picture variant whose per-point rule is an orbit rule (orbit/orbit_lanes.hpp).
// Its three ways of counting come from the rule, written once, through one
// loop head: the literal loop, the loop stopped at an exact repeat, and a
// whole row of the latter. A variant is a template over its number format F
// (formats/number_format.hpp), as its rule is; the family's source file
// gives RuleOf(variant), the rule with the variant's constants, and
// instantiates the members in every format (orbit/orbit_variant_members.hpp):
//
//   template <class F>
//   struct Connset5Of : MapVariantBase<F>, OrbitVariant<Connset5Of<F>, F> { ... };  // header
//   template <class F> Connset5Rule<F> RuleOf(const Connset5Of<F>&) { return {}; }   // source
//   FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Connset5Of)
//
// How a picture's pixels reach the rule, in any format: the frame
// (frame/pixel_walk.hpp's WalkRowsFast) computes x0 for every column once
// and y0 for each row, in the format (frame/pixel_point.hpp), and hands each
// row to RowCountsFast; a rule whose kRowWay is kWholeRow answers it in its
// RowCounts (the z² + c rules through orbit/quadratic_lanes.hpp's
// QuadraticRowCounts, which chooses by format: the single lanes, the double
// lanes, or false), and where it gives false the frame asks PointCountFast
// point by point, on every core. A faster way for a format (a per-pixel
// method at many bits, say) slots in there, beside the direct loop, which
// PointCount keeps as the reference.
#include <span>

#include "formats/number_format.hpp"

namespace fx {

template <class Self, class F>
struct OrbitVariant {
  using Format = F;
  using Real = typename F::Real;
  using Int = typename F::Int;
  // Every iteration, one point at a time: the reference.
  Int PointCount(In<Real> x0, In<Real> y0, Int N) const;
  // The same count and the same errors, skipping iterations that cannot
  // change the outcome.
  Int PointCountFast(In<Real> x0, In<Real> y0, Int N) const;
  // PointCountFast of a whole row at once, from the points x0 of its
  // columns; false leaves the row to PointCountFast, point by point.
  bool RowCountsFast(std::span<const Real> x0s, In<Real> y0, Int N, std::span<Int> counts) const;
};

}  // namespace fx
