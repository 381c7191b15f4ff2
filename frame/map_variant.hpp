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

#include "formats/number_format.hpp"
#include "frame/frame_dialogue.hpp"

namespace fx {

// What a variant without them has: no parameters, no precomputations. The
// precomputations read only the variant's parameters, so that a view drawn
// again after a zoom is the one a run typed with its answers draws. A
// variant names each default it takes, so that one meaning to give its own
// and misspelling it lacks the member (and fails MapVariant) instead of
// quietly getting the default.
template <class F>
struct NoParameters {
  std::span<const RealParameterOf<F>> Parameters() { return {}; }
};
struct NoFirstPrecomputation {
  void FirstPrecomputation() {}
};
struct NoSecondPrecomputation {
  void SecondPrecomputation() {}
};
// All three: a variant with nothing of its own but its counts.
template <class F>
struct MapVariantBase : NoParameters<F>, NoFirstPrecomputation, NoSecondPrecomputation {};

// What a variant's count is, for the colour bands (--bands K, K counts a
// colour): an iteration number, which bands of counts follow; or something
// else, and then why bands of it mean nothing, as the refusal says it.
struct CountMeaning {
  const char* not_iterations = nullptr;  // nullptr: the count is an iteration number
};
inline constexpr CountMeaning kIterationCount{};

// A variant computes in its number format, V::Format (formats/number_format.hpp).
template <class V>
concept MapVariant = requires(V v, const V cv, typename V::Format::Real r, typename V::Format::Int n,
                              std::span<const typename V::Format::Real> x0s,
                              std::span<typename V::Format::Int> counts) {
  { V::kFamily } -> std::convertible_to<FamilyText>;
  { V::kCount } -> std::convertible_to<CountMeaning>;
  { v.Parameters() } -> std::convertible_to<std::span<const RealParameterOf<typename V::Format>>>;
  { v.FirstPrecomputation() } -> std::same_as<void>;
  { v.SecondPrecomputation() } -> std::same_as<void>;
  // The literal count of point (x0, y0) under limit N: the reference.
  { cv.PointCount(r, r, n) } -> std::same_as<typename V::Format::Int>;
  // The same count and errors, skipping iterations that cannot change it.
  { cv.PointCountFast(r, r, n) } -> std::same_as<typename V::Format::Int>;
  // PointCountFast of a whole row from its columns' x0, or false to leave
  // the row to PointCountFast point by point.
  { cv.RowCountsFast(x0s, r, n, counts) } -> std::same_as<bool>;
};

}  // namespace fx
