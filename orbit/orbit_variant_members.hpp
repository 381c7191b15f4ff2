#pragma once
// The members of OrbitVariant (orbit/orbit_variant.hpp), for the family's
// source file that instantiates them beside its RuleOf; nothing else
// includes this, so that no other file instantiates them without it.
#include <span>

#include "formats/bits_format.hpp"
#include "formats/exact_format.hpp"
#include "formats/ieee_format.hpp"
#include "orbit/orbit_lanes.hpp"
#include "orbit/orbit_variant.hpp"

namespace fx {

template <class Self, class F>
auto OrbitVariant<Self, F>::PointCount(In<Real> x0, In<Real> y0, Int N) const -> Int {
  return OrbitCount<NoOrbitCycle>(RuleOf(static_cast<const Self&>(*this)), x0, y0, N);
}

template <class Self, class F>
auto OrbitVariant<Self, F>::PointCountFast(In<Real> x0, In<Real> y0, Int N) const -> Int {
  return OrbitCount<OrbitCycle>(RuleOf(static_cast<const Self&>(*this)), x0, y0, N);
}

template <class Self, class F>
bool OrbitVariant<Self, F>::RowCountsFast(std::span<const Real> x0s, In<Real> y0, Int N,
                                          std::span<Int> counts) const {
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

// The variant's members in every format: FX_EVERY_FORMAT(FX_ORBIT_VARIANT, Connset5Of).
#define FX_ORBIT_VARIANT(V, F) template struct OrbitVariant<V<F>, F>;
#define FX_EVERY_FORMAT(M, V) \
  M(V, SingleFormat)          \
  M(V, DoubleFormat)          \
  M(V, ExtendedFormat)        \
  M(V, BitsFormat)

}  // namespace fx
