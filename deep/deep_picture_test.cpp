// A deep view's counts whatever the number of threads that share its runs
// and the pixels they leave to the direct loop, and the break key met on
// any of them.
#include "deep/deep_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include "deep/tail_view_test.hpp"

namespace fx {
namespace {

// Connset2 at 60 bits, which the fast path does not take: every pixel the
// direct loop's from the start.
DeepView BelowTheFastPath() {
  DeepView v;
  v.rule = DeepRule::kConnset2, v.bits = 60, v.N = 2000, v.WX = 20, v.WY = 12;
  v.Xmin = "-1.78", v.Xmax = "-1.73", v.Ymin = "-0.015625", v.Ymax = "0.015625";
  return v;
}

TEST(DeepPicture, CountsAreTheSameOnAnyNumberOfThreads) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (const DeepView& view : {SeahorseTail(), BelowTheFastPath()}) {
    SCOPED_TRACE(testing::Message() << view.bits << " bits");
    const DeepCounts want = CountDeepView(view, DeepWay::kDirect);
    const DeepCounts once = CountDeepView(view, DeepWay::kPerturbation, 1);
    EXPECT_GT(once.direct_pixels, 0);
    if (view.bits < 64) {
      EXPECT_EQ(once.direct_pixels, view.WX * view.WY);
    }
    for (const int threads : {1, 2, 3, 7, cores, 4 * cores}) {
      const DeepCounts got = CountDeepView(view, DeepWay::kPerturbation, threads);
      ASSERT_EQ(got.counts.size(), want.counts.size());
      for (size_t i = 0; i < want.counts.size(); ++i) ASSERT_EQ(got.counts[i], want.counts[i]) << threads << ": " << i;
      EXPECT_EQ(got.direct_pixels, once.direct_pixels) << threads;
    }
  }
}

// poll() runs once before each run of pixels, each batch the later tiers
// take (at least one pixel each, as many as are left when it is taken) and
// each pixel left to the direct loop, and every few iterations of the
// references, the series and a direct pixel; what it throws stops every
// thread (the one making a series beside the pixels among them), each
// after at most the run or batch it has in hand, and is thrown again.
TEST(DeepPicture, BreakKeyStopsEveryThread) {
  const DeepView view = SeahorseTail();
  const PixelPlane plane(view);
  const int threads = 4;
  std::atomic<int> polls{0};
  const std::optional<DeepCounts> whole =
      CountDeepFrame(view, plane, DeepWay::kPerturbation, [&] { ++polls; }, threads);
  ASSERT_TRUE(whole);
  const int runs = (view.WX * view.WY + 63) / 64;
  // The tail's view leaves pixels to the later tiers: at least one batch.
  EXPECT_GT(polls, runs + whole->direct_pixels);
  // The last: a poll past every run and one batch, which every count of
  // the view reaches (how many batches there are depends on when each is
  // taken).
  const int late = runs + 1 + static_cast<int>(whole->direct_pixels);
  for (const int at : {1, runs / 2, runs + 1, late}) {
    SCOPED_TRACE(at);
    std::atomic<int> calls{0};
    auto poll = [&] {
      if (++calls >= at) throw std::runtime_error("break");
    };
    EXPECT_THROW(CountDeepFrame(view, plane, DeepWay::kPerturbation, poll, threads), std::runtime_error);
    EXPECT_LE(calls, at + threads);
  }
}

}  // namespace
}  // namespace fx
