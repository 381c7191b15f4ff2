#pragma once
// A view the deep tests share: 32 × 20 pixels of the seahorse valley, a
// corner of the 1e-20 view at 640 × 400, whose pixels the doubles leave
// to the later tiers and some of which the fast path leaves to the direct
// loop.
#include "deep/orbit/deep_view.hpp"

namespace fx {

inline DeepView SeahorseTail() {
  DeepView v;
  v.rule = DeepRule::kConnset5, v.bits = 128, v.N = 20000, v.WX = 32, v.WY = 20;
  v.Xmin = "-0.743643887037158704747801834753271652582", v.Xmax = "-0.743643887037158704747316701732927364632";
  v.Ymin = "0.131825904205311970495959437337519952381", v.Ymax = "0.131825904205311970496257056385139";
  return v;
}

}  // namespace fx
