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

DeepCounts CountDeepPixels(const DeepView& view, DeepWay way, const std::vector<std::pair<int, int>>& pixels,
                           int threads) {
  const PixelPlane plane(view);
  std::optional<PerturbationEngine> engine;
  if (way != DeepWay::kDirect) engine.emplace(view, plane, way == DeepWay::kChecking);
  DeepCounts out;
  out.counts.resize(pixels.size());
  std::atomic<size_t> next{0};
  std::atomic<std::int64_t> direct{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  // Each worker takes the next run of pixels; a failed check stops all.
  auto work = [&] {
    try {
      DirectLoop loop(view.rule, view.bits);
      constexpr size_t kRun = 16;
      for (size_t first = next.fetch_add(kRun); first < pixels.size(); first = next.fetch_add(kRun)) {
        for (size_t i = first; i < std::min(first + kRun, pixels.size()); ++i) {
          const auto [J, I] = pixels[i];
          std::optional<std::int32_t> fast;
          if (engine) fast = engine->Count(J, I);
          if (fast) {
            out.counts[i] = {*fast, false};
          } else {
            out.counts[i] = loop.Count(plane.X0(J), plane.Y0(I), plane.A(), plane.B(), view.N);
            ++direct;
          }
        }
      }
    } catch (...) {
      std::lock_guard lock(failure_lock);
      if (!failure) failure = std::current_exception();
      next = pixels.size();
    }
  };
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> crew;
  for (int t = 1; t < threads; ++t) crew.emplace_back(work);
  work();
  for (std::thread& t : crew) t.join();
  if (failure) std::rethrow_exception(failure);
  out.direct_pixels = direct;
  return out;
}

DeepCounts CountDeepView(const DeepView& view, DeepWay way, int threads) {
  std::vector<std::pair<int, int>> pixels;
  pixels.reserve(static_cast<size_t>(view.WX) * static_cast<size_t>(view.WY));
  for (int I = 0; I < view.WY; ++I) {
    for (int J = 0; J < view.WX; ++J) pixels.emplace_back(J, I);
  }
  return CountDeepPixels(view, way, pixels, threads);
}

}  // namespace fx
