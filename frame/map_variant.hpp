#pragma once
// What an image program's variant gives the frame: its family's texts, its
// own real parameters, two precomputations from them, and its count of a
// point in three ways (orbit/orbit_variant.hpp gives all three from an
// orbit rule). The frame looks for no member and skips none: each is one the
// concept requires, so a count misspelt or of the wrong type is an error at
// compile time, not a frame that silently takes the slower way. Only what
// the defaults below give may be left out, each taken by name.
#include <concepts>
#include <span>

#include "machine/arith.hpp"
#include "frame/frame_dialogue.hpp"

namespace fx {

// What a variant without them has: no parameters, no precomputations. The
// precomputations read only the variant's parameters, so that a view drawn
// again after a zoom is the one a run typed with its answers draws. A
// variant names each default it takes, so that one meaning to give its own
// and misspelling it lacks the member (and fails MapVariant) instead of
// quietly getting the default.
struct NoParameters {
  std::span<const RealParameter> Parameters() { return {}; }
};
struct NoFirstPrecomputation {
  void FirstPrecomputation() {}
};
struct NoSecondPrecomputation {
  void SecondPrecomputation() {}
};
// All three: a variant with nothing of its own but its counts.
struct MapVariantBase : NoParameters, NoFirstPrecomputation, NoSecondPrecomputation {};

template <class V>
concept MapVariant = requires(V v, const V cv, Real r, Int16 n, std::span<const Real> x0s,
                              std::span<Int16> counts) {
  { V::kFamily } -> std::convertible_to<FamilyText>;
  { v.Parameters() } -> std::convertible_to<std::span<const RealParameter>>;
  { v.FirstPrecomputation() } -> std::same_as<void>;
  { v.SecondPrecomputation() } -> std::same_as<void>;
  // The literal count of point (x0, y0) under limit N: the reference.
  { cv.PointCount(r, r, n) } -> std::same_as<Int16>;
  // The same count and errors, skipping iterations that cannot change it.
  { cv.PointCountFast(r, r, n) } -> std::same_as<Int16>;
  // PointCountFast of a whole row from its columns' x0, or false to leave
  // the row to PointCountFast point by point.
  { cv.RowCountsFast(x0s, r, n, counts) } -> std::same_as<bool>;
};

}  // namespace fx
