#pragma once
// A deep view's counts, every pixel's exactly the direct loop's: the fast
// path where it proves the count, the direct loop from the pixel's start
// where it does not, on every core.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "deep/orbit/deep_view.hpp"
#include "deep/orbit/direct_orbit.hpp"
#include "deep/orbit/pixel_plane.hpp"

namespace fx {

class PerturbationEngine;

// How the counts are found. The host setting FX_DEEP chooses: `direct`
// forces the direct loop for every pixel (for the tests and the
// benchmark), `check` the checking mode; otherwise the fast path.
enum class DeepWay { kPerturbation, kDirect, kChecking };
DeepWay DeepWayOfHost();

struct DeepCounts {
  std::vector<DirectCount> counts;  // row by row, WX a row
  std::int64_t direct_pixels = 0;   // how many the direct loop computed
  // How many the fast path's doubles decided, and its tiers after them;
  // the tests all its tiers skipped in whole stretches of the orbit.
  std::int64_t first_tier_pixels = 0, later_tier_pixels = 0;
  std::int64_t stretched_tests = 0;
  std::int64_t trapped_pixels = 0;  // the doubles' proven never to escape by a trap
  // The tests each pixel skips at its start in the series of the doubles
  // and of the extended format (0 where that tier is not tried).
  std::int64_t series_steps = 0, wide_series_steps = 0;
};

// `threads` 0: one a core.
DeepCounts CountDeepView(const DeepView& view, DeepWay way, int threads = 0);

// The counts of the pixels (J, I) listed, in that order, for timing a
// sample of a view whose whole would take too long the direct way.
DeepCounts CountDeepPixels(const DeepView& view, DeepWay way, const std::vector<std::pair<int, int>>& pixels,
                           int threads = 0);

// The same on points a frame has computed (PixelPlane's second
// constructor); the view gives the rule, the bits and N, its ranges unread.
DeepCounts CountDeepPlanePixels(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                const std::vector<std::pair<int, int>>& pixels, int threads = 0);

// Every pixel of a frame's view (row by row, WX a row) by the fast path, or
// nothing where it stands aside: `way` kDirect, or a view the engine does
// not take (PerturbationEngine::usable), so that the frame's own direct
// loop runs and meets whatever it raises in its place. poll() runs on
// every thread before each run of pixels, every few iterations of a
// direct pixel and while the references and series are made; what it
// throws (the break key) stops them all and is thrown again here.
std::optional<DeepCounts> CountDeepFrame(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                         const std::function<void()>& poll, int threads = 0);

// Every pixel of a WX × WY view (row by row) by `engine` where it proves
// the count and by slow(J, I) where it does not (every pixel, where the
// engine is not usable), the work shared among the threads as above; what
// poll() or slow() throws stops them all and is thrown again here.
DeepCounts CountWithEngine(const PerturbationEngine& engine, int WX, int WY,
                           const std::function<DirectCount(int J, int I)>& slow, const std::function<void()>& poll,
                           int threads = 0);
// The same for the pixels listed, their counts in that order.
DeepCounts CountWithEngine(const PerturbationEngine& engine, const std::vector<std::pair<int, int>>& pixels,
                           const std::function<DirectCount(int J, int I)>& slow, const std::function<void()>& poll,
                           int threads = 0);

}  // namespace fx
