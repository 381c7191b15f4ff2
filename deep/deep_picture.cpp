#include "deep/deep_picture.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "deep/perturbation.hpp"
#include "deep/pixel_plane.hpp"

namespace fx {

DeepWay DeepWayOfHost() {
  const char* asked = std::getenv("FX_DEEP");
  if (asked != nullptr && std::strcmp(asked, "direct") == 0) return DeepWay::kDirect;
  if (asked != nullptr && std::strcmp(asked, "check") == 0) return DeepWay::kChecking;
  return DeepWay::kPerturbation;
}

namespace {

// body(first, count) for runs of up to kRun of the indices below n, on
// `threads` threads taking them in turn, poll() before each; the first
// exception stops them all and is thrown again here.
template <size_t kRun, class Body>
void InParallel(size_t n, int threads, const std::function<void()>& poll, const Body& body) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto work = [&] {
    try {
      for (size_t first = next.fetch_add(kRun); first < n; first = next.fetch_add(kRun)) {
        if (poll) poll();
        body(first, std::min(kRun, n - first));
      }
    } catch (...) {
      std::lock_guard lock(failure_lock);
      if (!failure) failure = std::current_exception();
      next = n;
    }
  };
  // No more threads than runs: none at all where there is no work.
  const size_t runs = (n + kRun - 1) / kRun;
  std::vector<std::thread> crew;
  for (size_t t = 1; t < std::min(static_cast<size_t>(threads), runs); ++t) crew.emplace_back(work);
  if (runs > 0) work();
  for (std::thread& t : crew) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

DeepCounts CountDeepPixels(const DeepView& view, DeepWay way, const std::vector<std::pair<int, int>>& pixels,
                           int threads) {
  return CountDeepPlanePixels(view, PixelPlane(view), way, pixels, threads);
}

namespace {

// The fast path from the view's middle pixel, and the direct loop for
// what it does not decide, a pixel at a time, since each takes long. (A
// second reference, the pixel left that came farthest, decided next to
// none of these: with the rebase, the pixels left are those lost in their
// own orbits' growth, which no reference mends.) Nothing where
// `engine_only` and the engine is not usable.
std::optional<DeepCounts> CountPlanePixels(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                           const std::vector<std::pair<int, int>>& pixels, int threads,
                                           const std::function<void()>& poll, bool engine_only) {
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  DeepCounts out;
  out.counts.resize(pixels.size());
  std::vector<char> decided(pixels.size(), 0);
  // Runs of 64 pixels: the lanes' groups of 8 fill from a run, and each run
  // sets the processor's rounding once.
  constexpr size_t kRun = 64;
  if (way != DeepWay::kDirect && !pixels.empty()) {
    const PerturbationEngine engine(view, plane, way == DeepWay::kChecking, plane.WX() / 2, plane.WY() / 2);
    if (engine.usable()) {
      // The doubles for every pixel first, then the later tiers for those
      // they leave, whose series is made meanwhile.
      InParallel<kRun>(pixels.size(), threads, poll, [&](size_t first, size_t n) {
        PerturbedCount got[kRun];
        engine.FirstTier(&pixels[first], n, got);
        for (size_t j = 0; j < n; ++j) {
          if (got[j].count) out.counts[first + j] = {*got[j].count, false}, decided[first + j] = 1;
        }
      });
      std::vector<size_t> left;
      std::vector<std::pair<int, int>> left_pixels;
      for (size_t i = 0; i < pixels.size(); ++i) {
        if (!decided[i]) left.push_back(i), left_pixels.push_back(pixels[i]);
      }
      // Runs of 16 pixels: two groups of lanes, which come back together
      // after their rebases.
      constexpr size_t kLater = 16;
      InParallel<kLater>(left.size(), threads, poll, [&](size_t first, size_t n) {
        PerturbedCount got[kLater];
        engine.LaterTiers(&left_pixels[first], n, got);
        for (size_t j = 0; j < n; ++j) {
          const size_t i = left[first + j];
          if (got[j].count) out.counts[i] = {*got[j].count, false}, decided[i] = 1;
        }
      });
    } else if (engine_only) {
      return std::nullopt;
    }
  }
  std::vector<size_t> pending;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (!decided[i]) pending.push_back(i);
  }
  InParallel<1>(pending.size(), threads, poll, [&](size_t first, size_t n) {
    DirectLoop loop(view.rule, view.bits);
    for (size_t j = first; j < first + n; ++j) {
      const size_t i = pending[j];
      out.counts[i] = loop.Count(plane.X0(pixels[i].first), plane.Y0(pixels[i].second), plane.A(), plane.B(), view.N);
    }
  });
  out.direct_pixels = static_cast<std::int64_t>(pending.size());
  return out;
}

std::vector<std::pair<int, int>> EveryPixel(int WX, int WY) {
  std::vector<std::pair<int, int>> pixels;
  pixels.reserve(static_cast<size_t>(std::max(WX, 0)) * static_cast<size_t>(std::max(WY, 0)));
  for (int I = 0; I < WY; ++I) {
    for (int J = 0; J < WX; ++J) pixels.emplace_back(J, I);
  }
  return pixels;
}

}  // namespace

DeepCounts CountDeepPlanePixels(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                const std::vector<std::pair<int, int>>& pixels, int threads) {
  return *CountPlanePixels(view, plane, way, pixels, threads, {}, false);
}

std::optional<DeepCounts> CountDeepFrame(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                         const std::function<void()>& poll, int threads) {
  if (way == DeepWay::kDirect) return std::nullopt;
  return CountPlanePixels(view, plane, way, EveryPixel(plane.WX(), plane.WY()), threads, poll, true);
}

DeepCounts CountDeepView(const DeepView& view, DeepWay way, int threads) {
  return CountDeepPixels(view, way, EveryPixel(view.WX, view.WY), threads);
}

}  // namespace fx
