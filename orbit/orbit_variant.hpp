#pragma once
// A picture variant whose per-point rule is an orbit rule (orbit/orbit_lanes.hpp).
// Its three ways of counting come from the rule, written once, through one
// loop head: the literal loop, the loop stopped at an exact repeat, and a
// whole row of the latter. The family's source file gives RuleOf(variant),
// the rule with the variant's constants, and instantiates the members:
//
//   struct Connset5 : MapVariantBase, OrbitVariant<Connset5> { ... };   // header
//   Connset5Rule RuleOf(const Connset5&) { return {}; }                  // source
//   template struct OrbitVariant<Connset5>;
#include <span>

#include "machine/arith.hpp"

namespace fx {

template <class Self>
struct OrbitVariant {
  // Every iteration, one point at a time: the reference.
  Int16 PointCount(Real x0, Real y0, Int16 N) const;
  // The same count and the same errors, skipping iterations that cannot
  // change the outcome.
  Int16 PointCountFast(Real x0, Real y0, Int16 N) const;
  // PointCountFast of a whole row at once, from the points x0 of its
  // columns; false leaves the row to PointCountFast, point by point.
  bool RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N, std::span<Int16> counts) const;
};

}  // namespace fx
