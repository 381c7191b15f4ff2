#pragma once
// The fast path's double tier, eight pixels at a time in the AVX-512
// lanes. Each lane computes exactly what the scalar double tier computes
// for its pixel (PerturbationEngine::Perturbed<false, double>): the same
// operations on the same values in the same order, each rounded upward by
// the processor's rounding (the lanes' arithmetic honours it as the scalar
// one does), the same comparisons (false with a NaN, as there), the same
// choice of rebase, the same reference points, gathered by index. A lane
// therefore ends where the scalar loop ends, with the same count or the
// same undecided iteration; perturbation_test.cpp holds the two together.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "deep/deep_view.hpp"
#include "deep/reference_orbit.hpp"
#include "deep/view_bounds.hpp"

namespace fx {

struct PerturbedCount;

// What the lanes read, laid out for them.
struct LaneView {
  DeepRule rule;
  std::int64_t N;
  mpfr_prec_t bits;
  // The orbit of 0 at [0, zero_last]; the Julia sets' orbit of the view's
  // reference point after it, at [start_first, start_last].
  const ReferencePoint<double>* points;
  std::int64_t zero_last, start_first, start_last;
  const Offset* column;
  const Offset* row;
  ViewBounds bounds;
};

// True where this processor has the lanes (and FX_LANES does not narrow
// them away).
bool HavePerturbedLanes();

// out[i] for pixels[i], i < n: the double tier's count, or its undecided
// iteration. Runs with the rounding upward, set here.
void PerturbedLanes(const LaneView& view, const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out);

}  // namespace fx
