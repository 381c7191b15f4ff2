#pragma once
// An exact view's counts for the frame (--precision exact). A variant in
// the ExactFormat whose rule is one of deep/'s z² + c pictures names it
// (kDeepRule); its view's exact points are handed to exact/ once, which
// makes the fast path's reference and series for the view, and then each
// row the walk computes is counted there, every count proven
// (exact/exact_view.hpp). The walk's pixel-by-pixel way, where a row gives
// false, asks Point for each pixel of it, so that an Overflow, an error or
// the break key are met in their place.
#include <concepts>
#include <memory>
#include <span>

#include "deep/orbit/deep_view.hpp"
#include "exact/exact_view.hpp"
#include "formats/exact_format.hpp"
#include "frame/frame_dialogue.hpp"

namespace fx {

// Whether a program's variant V (a template over the format) takes
// --precision exact: those that name a deep rule.
template <template <class> class V>
inline constexpr bool kTakesExact = requires { V<SingleFormat>::kDeepRule; };

template <class V>
concept ExactVariant = std::same_as<typename V::Format, ExactFormat> && requires {
  { V::kDeepRule } -> std::convertible_to<DeepRule>;
};

// The Julia sets' constant A + B·i; the connection sets have none.
struct ExactConstant {
  const ExactReal* a = nullptr;
  const ExactReal* b = nullptr;
};
template <class V>
ExactConstant ExactConstantOf(const V& variant) {
  if constexpr (requires { variant.A; variant.B; }) {
    return {&variant.A, &variant.B};
  } else {
    return {};
  }
}

class ExactRows {
 public:
  // The view `p`; where its points cannot be computed (a picture one pixel
  // wide divides by zero), nothing is made, and the walk meets the error.
  ExactRows(DeepRule rule, const FrameParametersOf<ExactFormat>& p, ExactConstant constant);

  // The counts of row I from column `first` on, or false where the walk
  // is to take them pixel by pixel (Point).
  bool Row(Int16 I, int first, std::span<Int32> counts) const;
  // The count of one of the view's points; the Overflow and what cannot be
  // proven are raised here.
  Int32 Point(const ExactReal& x0, const ExactReal& y0) const;

 private:
  std::unique_ptr<ExactView> view_;
};

}  // namespace fx
