#include "deep/deep_picture.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "deep/perturbation.hpp"
#include "deep/orbit/pixel_plane.hpp"
#include "threads/thread_crew.hpp"

namespace fx {

DeepWay DeepWayOfHost() {
  const char* asked = std::getenv("FX_DEEP");
  if (asked != nullptr && std::strcmp(asked, "direct") == 0) return DeepWay::kDirect;
  if (asked != nullptr && std::strcmp(asked, "check") == 0) return DeepWay::kChecking;
  return DeepWay::kPerturbation;
}

namespace {

// Runs of pixels for the fast path's first tier, the pixels they leave in
// batches for its later tiers, and single pixels for the direct loop, on
// up to `threads` threads: a direct pixel is taken before anything else,
// and a run before a batch, so that the later tiers, whose series are
// made while the first runs go, come at the end, and the direct loop's
// pixels, known only as the batches leave them, start at once: the three
// share one end instead of each waiting for its own last. No more threads
// run than there are runs and pixels known, and each wakes at most two
// more, so that no one thread waits to wake them all. poll() before each
// run, batch and pixel; the first exception stops them all and is thrown
// again by Run.
class SharedPass {
 public:
  // run(r, later) for r below `runs` appends the pixels it leaves to
  // `later`; batch(pixels, n, left) those of the n it leaves to `left`;
  // direct(i) counts pixel i the slow way.
  using RunBody = std::function<void(size_t r, std::vector<size_t>& later, std::vector<size_t>& direct)>;
  using BatchBody = std::function<void(const size_t* pixels, size_t n, std::vector<size_t>& left)>;
  using DirectBody = std::function<void(size_t i)>;
  // later_ready() (where given) says whether the later tiers can start
  // without waiting for their series: a full batch is then taken before a
  // run, so that the pixels the later tiers leave reach the direct loop
  // while the runs still go, and its long pixels do not come last.
  SharedPass(size_t runs, size_t batch, std::vector<size_t> left, int threads, const std::function<void()>& poll,
             RunBody run, BatchBody later, DirectBody direct, std::function<bool()> later_ready = {})
      : runs_(runs), batch_(batch), left_(std::move(left)), threads_(static_cast<size_t>(threads)), poll_(poll),
        run_(std::move(run)), later_(std::move(later)), direct_(std::move(direct)),
        later_ready_(std::move(later_ready)) {}

  // Every run and pixel, the pixels left by the runs among them; returns
  // how many pixels the direct loop counted.
  size_t Run() {
    Work();  // and the threads it woke, and theirs, have ended
    if (failure_) std::rethrow_exception(failure_);
    return left_.size();
  }

 private:
  // Up to two more threads where the work known would keep them busy,
  // kept in `woken` (which awaits them); the lock held on entry and exit,
  // not while they are woken.
  void Wake(std::unique_lock<std::mutex>& lock, std::vector<std::unique_ptr<ThreadCrew>>& woken) {
    const size_t wanted = std::min(threads_, runs_ + pending_.size() + left_.size());
    if (failure_ || started_ >= wanted) return;
    const size_t more = std::min<size_t>(2, wanted - started_);
    started_ += more;
    lock.unlock();
    woken.push_back(std::make_unique<ThreadCrew>(static_cast<int>(more), [this] { Work(); }));
    const size_t got = static_cast<size_t>(woken.back()->size());
    lock.lock();
    started_ -= more - got;  // fewer where the system starts no more
  }

  void Work() {
    std::vector<std::unique_ptr<ThreadCrew>> woken;  // declared first: awaited last
    std::vector<size_t> found, straight, batch;
    bool in_run = false;
    std::unique_lock lock(lock_);
    try {
      Wake(lock, woken);
      while (!failure_) {
        if (next_left_ < left_.size()) {
          const size_t i = left_[next_left_++];
          lock.unlock();
          if (poll_) poll_();
          direct_(i);
          lock.lock();
        } else if (next_run_ < runs_ && !(pending_.size() - next_pending_ >= batch_ && LaterReady())) {
          const size_t r = next_run_++;
          ++in_runs_, in_run = true;
          lock.unlock();
          found.clear(), straight.clear();
          if (poll_) poll_();
          run_(r, found, straight);
          lock.lock();
          --in_runs_, in_run = false;
          pending_.insert(pending_.end(), found.begin(), found.end());
          left_.insert(left_.end(), straight.begin(), straight.end());
          if (!found.empty() || !straight.empty() || (next_run_ == runs_ && in_runs_ == 0)) more_.notify_all();
          if (!found.empty() || !straight.empty()) Wake(lock, woken);
        } else if (next_pending_ < pending_.size()) {
          const size_t n = std::min(batch_, pending_.size() - next_pending_);
          batch.assign(pending_.begin() + static_cast<std::ptrdiff_t>(next_pending_),
                       pending_.begin() + static_cast<std::ptrdiff_t>(next_pending_ + n));
          next_pending_ += n;
          ++in_runs_, in_run = true;
          lock.unlock();
          found.clear();
          if (poll_) poll_();
          later_(batch.data(), n, found);
          lock.lock();
          --in_runs_, in_run = false;
          left_.insert(left_.end(), found.begin(), found.end());
          if (!found.empty() || in_runs_ == 0) more_.notify_all();
          if (!found.empty()) Wake(lock, woken);
        } else if (in_runs_ == 0) {
          break;
        } else {
          more_.wait(lock);  // for a pixel a run or batch still going may leave
        }
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      if (in_run) --in_runs_;
      Fail();
    }
  }

  // The lock held, in a catch block: no thread takes any more.
  void Fail() {
    if (!failure_) failure_ = std::current_exception();
    next_run_ = runs_;
    next_pending_ = pending_.size();
    next_left_ = left_.size();
    more_.notify_all();
  }

  const size_t runs_, batch_;
  std::vector<size_t> pending_;  // left by the runs, for the later tiers
  std::vector<size_t> left_;     // left by the later tiers, for the direct loop
  const size_t threads_;
  const std::function<void()>& poll_;
  const RunBody run_;
  const BatchBody later_;
  const DirectBody direct_;
  const std::function<bool()> later_ready_;
  bool later_seen_ready_ = false;  // guarded by lock_: once ready, ready for good
  bool LaterReady() {
    if (!later_seen_ready_ && later_ready_) later_seen_ready_ = later_ready_();
    return later_seen_ready_;
  }
  std::mutex lock_;  // guards what follows
  std::condition_variable more_;
  size_t next_run_ = 0, next_pending_ = 0, next_left_ = 0, started_ = 1;
  int in_runs_ = 0;  // runs and batches under way, which may leave pixels
  std::exception_ptr failure_;
};

}  // namespace

DeepCounts CountDeepPixels(const DeepView& view, DeepWay way, const std::vector<std::pair<int, int>>& pixels,
                           int threads) {
  return CountDeepPlanePixels(view, PixelPlane(view), way, pixels, threads);
}

namespace {

// The pixels (J, I) counted: those listed, or where no list is given every
// pixel of a plane WX wide, row by row, with no list made.
class Pixels {
 public:
  explicit Pixels(const std::vector<std::pair<int, int>>& listed) : listed_(&listed), size_(listed.size()) {}
  Pixels(int WX, int WY)
      : WX_(WX), size_(static_cast<size_t>(std::max(WX, 0)) * static_cast<size_t>(std::max(WY, 0))) {}
  size_t size() const { return size_; }
  std::pair<int, int> operator[](size_t i) const {
    if (listed_ != nullptr) return (*listed_)[i];
    return {static_cast<int>(i % static_cast<size_t>(WX_)), static_cast<int>(i / static_cast<size_t>(WX_))};
  }

 private:
  const std::vector<std::pair<int, int>>* listed_ = nullptr;
  int WX_ = 0;
  size_t size_;
};

// The pixels by the engine where it proves them (none: no engine), and by
// slow(J, I) for what it does not decide, a pixel at a time, since each
// takes long, on `threads` threads.
DeepCounts CountShared(const PerturbationEngine* engine, const Pixels& pixels, int threads,
                       const std::function<void()>& poll, const std::function<DirectCount(int J, int I)>& slow) {
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  DeepCounts out;
  out.counts.resize(pixels.size());
  // Runs of 64 pixels: the lanes' groups of 8 fill from a run, and each run
  // sets the processor's rounding once.
  constexpr size_t kRun = 64;
  const size_t runs = engine ? (pixels.size() + kRun - 1) / kRun : 0;
  std::atomic<std::int64_t> first_tier{0}, later_tier{0}, stretched{0}, trapped{0};
  std::vector<size_t> left;
  if (!engine) {
    left.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) left[i] = i;
  }
  // Batches of 16 for the later tiers: two groups of lanes.
  constexpr size_t kBatch = 16;
  SharedPass pass(
      runs, kBatch, std::move(left), threads, poll,
      [&](size_t r, std::vector<size_t>& later, std::vector<size_t>& direct) {
        const size_t first = r * kRun, n = std::min(kRun, pixels.size() - first);
        std::pair<int, int> run[kRun];
        for (size_t j = 0; j < n; ++j) run[j] = pixels[first + j];
        PerturbedCount got[kRun];
        engine->FirstTier(run, n, got);
        std::int64_t decided = 0, skipped = 0, caught = 0;
        for (size_t j = 0; j < n; ++j) {
          if (got[j].count) {
            out.counts[first + j] = {*got[j].count, false};
            ++decided, skipped += got[j].stretched, caught += got[j].trapped;
          } else if (got[j].trapped) {
            direct.push_back(first + j);  // proven to stay: its M is the direct loop's to count
          } else {
            later.push_back(first + j);
          }
        }
        first_tier += decided, stretched += skipped, trapped += caught;
      },
      [&](const size_t* batch, size_t n, std::vector<size_t>& left) {
        std::pair<int, int> some[kBatch];
        for (size_t j = 0; j < n; ++j) some[j] = pixels[batch[j]];
        PerturbedCount got[kBatch];
        engine->LaterTiers(some, n, got);
        std::int64_t decided = 0, skipped = 0;
        for (size_t j = 0; j < n; ++j) {
          if (got[j].count) {
            out.counts[batch[j]] = {*got[j].count, false};
            ++decided, skipped += got[j].stretched;
          } else {
            left.push_back(batch[j]);
          }
        }
        later_tier += decided, stretched += skipped;
      },
      [&](size_t i) {
        const auto [J, I] = pixels[i];
        out.counts[i] = slow(J, I);
      },
      [engine] { return engine != nullptr && engine->LaterTiersReady(); });
  out.direct_pixels = static_cast<std::int64_t>(pass.Run());
  out.first_tier_pixels = first_tier, out.later_tier_pixels = later_tier, out.stretched_tests = stretched;
  out.trapped_pixels = trapped;
  if (engine) out.series_steps = engine->SeriesSteps(false), out.wide_series_steps = engine->SeriesSteps(true);
  return out;
}

// The fast path from the view's middle pixel, and the direct loop for
// what it does not decide. (A second reference, the pixel left that came
// farthest, decided next to none of these: with the rebase, the pixels
// left are those lost in their own orbits' growth, which no reference
// mends.) Nothing where `engine_only` and the engine is not usable.
std::optional<DeepCounts> CountPlanePixels(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                           const Pixels& pixels, int threads, const std::function<void()>& poll,
                                           bool engine_only) {
  std::optional<PerturbationEngine> engine;
  if (way != DeepWay::kDirect && pixels.size() > 0) {
    engine.emplace(view, plane, way == DeepWay::kChecking, plane.WX() / 2, plane.WY() / 2, poll);
    if (!engine->usable()) {
      if (engine_only) return std::nullopt;
      engine.reset();
    }
  }
  return CountShared(engine ? &*engine : nullptr, pixels, threads, poll, [&](int J, int I) {
    return DirectLoop(view.rule, view.bits).Count(plane.X0(J), plane.Y0(I), plane.A(), plane.B(), view.N, poll);
  });
}

}  // namespace

DeepCounts CountDeepPlanePixels(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                const std::vector<std::pair<int, int>>& pixels, int threads) {
  return *CountPlanePixels(view, plane, way, Pixels(pixels), threads, {}, false);
}

std::optional<DeepCounts> CountDeepFrame(const DeepView& view, const PixelPlane& plane, DeepWay way,
                                         const std::function<void()>& poll, int threads) {
  if (way == DeepWay::kDirect) return std::nullopt;
  return CountPlanePixels(view, plane, way, Pixels(plane.WX(), plane.WY()), threads, poll, true);
}

DeepCounts CountWithEngine(const PerturbationEngine& engine, int WX, int WY,
                           const std::function<DirectCount(int J, int I)>& slow, const std::function<void()>& poll,
                           int threads) {
  return CountShared(engine.usable() ? &engine : nullptr, Pixels(WX, WY), threads, poll, slow);
}

DeepCounts CountWithEngine(const PerturbationEngine& engine, const std::vector<std::pair<int, int>>& pixels,
                           const std::function<DirectCount(int J, int I)>& slow, const std::function<void()>& poll,
                           int threads) {
  return CountShared(engine.usable() ? &engine : nullptr, Pixels(pixels), threads, poll, slow);
}

DeepCounts CountDeepView(const DeepView& view, DeepWay way, int threads) {
  return *CountPlanePixels(view, PixelPlane(view), way, Pixels(view.WX, view.WY), threads, {}, false);
}

}  // namespace fx
