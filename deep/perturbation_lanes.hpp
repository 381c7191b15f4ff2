#pragma once
// The fast path's double tier, eight pixels at a time in the AVX-512
// lanes. The eight pixels of a lane group start together and keep one
// reference index, so that each iteration reads one reference point for
// all of them. Each lane computes exactly what the scalar double tier
// computes for its pixel (PerturbationEngine::Run<false, double>): the same
// operations on the same values in the same order, each rounded upward by
// the processor's rounding (the lanes' arithmetic honours it as the scalar
// one does), the same comparisons (false with a NaN, as there), the same
// reference point. Where the scalar loop would rebase, the lane leaves its
// group with its state as it was before that iteration, and the scalar
// loop goes on from there. A pixel therefore ends as the scalar loop ends
// it, with the same count or the same undecided iteration;
// perturbation_test.cpp holds the two together.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include <vector>

#include "deep/orbit/deep_view.hpp"
#include "deep/perturbation.hpp"
#include "deep/stretch_table.hpp"
#include "deep/orbit/view_bounds.hpp"

namespace fx {

// What the lanes read.
struct LaneView {
  DeepRule rule;
  std::int64_t N;
  mpfr_prec_t bits;
  ViewBounds bounds;
  // The stretches of the orbit of 0 and of the view's reference (either
  // may be null): a lane whose pixel would take one leaves its group, as
  // for a rebase, and the scalar loop takes it.
  const ReferenceOrbit* zero_orbit;
  const StretchTable* zero_stretches;
  const StretchTable* start_stretches;
  const std::function<void()>* poll;  // the break key's, every few thousand iterations
};

// True where this processor has the lanes (and FX_LANES does not narrow
// them away).
bool HavePerturbedLanes();

// out[i] for the pixel that starts at starts[i], i < n: the double tier's
// count, or its undecided iteration; or, for a pixel that leaves the lanes
// (to rebase or take a stretch, which only the scalar loop does), its
// index and state in
// `left`, where the scalar loop goes on from. Sets the rounding upward for
// its iterations, and back.
void PerturbedLanes(const LaneView& view, const PixelState<double>* starts, std::size_t n, PerturbedCount* out,
                    std::vector<std::pair<std::size_t, PixelState<double>>>& left);

}  // namespace fx
