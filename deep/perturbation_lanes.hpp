#pragma once
// The fast path's double tier, eight pixels at a time in the AVX-512
// lanes. Each lane keeps its pixel's own reference index and iteration;
// while the lanes of a group share one index (as they start, and until a
// stretch moves some of them on), each iteration reads one reference point
// for all of them, and otherwise each lane's with a gather. Each lane
// computes exactly what the scalar double tier computes for its pixel
// (PerturbationEngine::Run<false, double>): the same operations on the same
// values in the same order, each rounded upward by the processor's rounding
// (the lanes' arithmetic honours it as the scalar one does), the same
// comparisons (false with a NaN, as there), the same reference point. A
// lane whose pixel would take a stretch takes it, and the ones after it,
// through the scalar loop's own function (TakeLongestStretch). Where the
// scalar loop would rebase, or try a trap, the lane leaves its group with
// its state as it was before that iteration, and the scalar loop goes on
// from there. A pixel therefore ends as the scalar loop ends it, with the
// same count or the same undecided iteration, and the same state;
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
  // may be null), which the lanes take as the scalar loop does.
  const ReferenceOrbit* zero_orbit;
  const StretchTable* zero_stretches;
  const StretchTable* start_stretches;
  const std::function<void()>* poll;  // the break key's, every few thousand iterations
};

// True where this processor has the lanes (and FX_LANES does not narrow
// them away).
bool HavePerturbedLanes();

// A pixel that left the lanes: its index in the starts, its state before
// the iteration the scalar loop takes next, and whether a trap is to be
// tried there first (the scalar loop's next try fell at or before its
// iteration).
struct LeftLane {
  std::size_t pixel;
  PixelState<double> state;
  bool trap_owed;
};

// out[i] for the pixel that starts at starts[i], i < n: the double tier's
// count, or its undecided iteration, and its state then in ends[i] where
// ends is given; or, for a pixel that leaves the lanes (to rebase or to be
// tried for a trap, which only the scalar loop does), its state in `left`,
// where the scalar loop goes on from. Sets the rounding upward for its
// iterations, and back.
void PerturbedLanes(const LaneView& view, const PixelState<double>* starts, std::size_t n, PerturbedCount* out,
                    std::vector<LeftLane>& left, PixelState<double>* ends = nullptr);

}  // namespace fx
