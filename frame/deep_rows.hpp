#pragma once
// A deep view's counts for the frame. A variant in the BitsFormat whose
// rule is one of deep/'s z² + c pictures names it (kDeepRule); its view is
// then counted first, on every core, by deep/'s fast path, every pixel
// the direct loop's (docs/deep_zoom.md), and the frame commits the rows
// from these counts in order, with the counter, as it commits any row. The
// fast path wants its reference orbits once a view, not once a row, hence
// the whole view before the first row.
#include <concepts>
#include <optional>
#include <span>
#include <string>

#include "deep/deep_picture.hpp"
#include "formats/bits_format.hpp"
#include "frame/frame_dialogue.hpp"

namespace fx {

template <class V>
concept DeepVariant = std::same_as<typename V::Format, BitsFormat> && requires {
  { V::kDeepRule } -> std::convertible_to<DeepRule>;
};

// The Julia sets' constant A + B·i; the connection sets have none.
struct DeepConstant {
  const BitsReal* a = nullptr;
  const BitsReal* b = nullptr;
};
template <class V>
DeepConstant DeepConstantOf(const V& variant) {
  if constexpr (requires { variant.A; variant.B; }) {
    return {&variant.A, &variant.B};
  } else {
    return {};
  }
}

// How many bits tell the pixels of the view `p` apart (exact/'s
// BitsToTellApart, from its largest coordinate, the constant's among them,
// and its finer spacing); nothing where every pixel has one point.
std::optional<long> BitsTheViewNeeds(const FrameParametersOf<BitsFormat>& p, DeepConstant constant);

// Where the run's bits leave fewer than kMarginBits beyond those, the
// direct loop's own rounding may decide counts (and the picture differs
// from one at more bits): standard error says so, once a run, and
// suggests --precision exact. The picture stays the bits' own.
inline constexpr long kMarginBits = 32;
void NoteMarginalBits(const std::string& program, long bits, long needed);

class DeepRows {
 public:
  // The counts of the view `p` at the current bits, or none where the fast
  // path stands aside and the frame's own direct walk runs, meeting in its
  // place whatever it raises: the host's FX_DEEP=direct; N below 0; a
  // view too large to hold its counts at once; a point or the constant the
  // frame cannot compute (its error) or that is not below 2^1000 (beyond
  // that a value of the direct loop may overflow, which raises an error
  // there); a view the engine does not take; the break key pressed while
  // the engine runs (the walk meets it at its first pixel).
  DeepRows(DeepRule rule, const FrameParametersOf<BitsFormat>& p, DeepConstant constant);

  bool taken() const { return counts_.has_value(); }
  // The counts of row I from column `first` on, as a whole row of the
  // walk; false (the direct loop's, pixel by pixel) for a row where a
  // count is the counter's Overflow, so that it is raised in its place.
  bool Row(Int16 I, int first, std::span<Int32> counts) const;

 private:
  int columns_ = 0;
  std::optional<DeepCounts> counts_;
};

}  // namespace fx
