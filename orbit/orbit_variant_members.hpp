#pragma once
// The members of OrbitVariant (orbit/orbit_variant.hpp), for the family's
// source file that instantiates them beside its RuleOf; nothing else
// includes this, so that no other file instantiates them without it.
#include <span>

#include "orbit/orbit_lanes.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

template <class Self>
Int16 OrbitVariant<Self>::PointCount(Real x0, Real y0, Int16 N) const {
  return OrbitCount<NoOrbitCycle>(RuleOf(static_cast<const Self&>(*this)), x0, y0, N);
}

template <class Self>
Int16 OrbitVariant<Self>::PointCountFast(Real x0, Real y0, Int16 N) const {
  return OrbitCount<OrbitCycle>(RuleOf(static_cast<const Self&>(*this)), x0, y0, N);
}

template <class Self>
bool OrbitVariant<Self>::RowCountsFast(std::span<const Real> x0s, Real y0, Int16 N,
                                       std::span<Int16> counts) const {
  const auto rule = RuleOf(static_cast<const Self&>(*this));
  constexpr RowWay way = decltype(rule)::kRowWay;
  if constexpr (way == RowWay::kInterleaved) {
    return LanedOrbitCounts<kOrbitLanes>(rule, x0s, y0, N, counts);
  } else if constexpr (way == RowWay::kWholeRow) {
    return rule.RowCounts(x0s, y0, N, counts);
  } else {
    return false;
  }
}

}  // namespace fx
