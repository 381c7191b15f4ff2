// Deep views of connset5, 640 × 400, the fast path against the direct loop
// side by side in one run, each on every core: the seahorse valley 1e-20
// wide at 128 bits with N = 20000, and the tip c = i 1e-100 wide at 384
// bits with N = 50000. The direct loop is timed on a sample of the view's
// pixels (every 53rd) and scaled to the whole view by the iterations the
// sample takes against the whole's. Counters: "direct_s", the whole view's
// direct time so estimated; "ratio", that over the fast path's time;
// "iters_per_s_core", the fast path's iterations a second a core;
// "direct_pct", the share of the pixels the direct loop computed. The case
// fast_1 runs the fast path on one core (the seahorse view's middle 40
// rows), and "double_lanes" gives the rate of plain double lanes (z² + c, no
// bound) on the classic view at N = 10000, for comparison: fast_1 on one
// core, fast_all the rate a core with every core running them at once.
// The public deep-zoom locations (deep_views.txt beside this file) run
// whole, the reference and its tables included, at 640 × 400 and 160 × 100,
// at the bits that tell the view's pixels apart and 64 more: "first_pct",
// "later_pct" and "direct_pct" are the shares of the pixels the doubles, the
// tiers after them and the direct loop decided, "trapped_pct" those the
// doubles proved never to escape, "series_pct" and "stretched_pct" the
// shares of all the view's tests skipped in the series at each pixel's
// start and in whole stretches of the orbit; every 997th pixel is held to
// the direct loop.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <cstdint>
#include <thread>
#include <vector>

#include "deep/deep_picture.hpp"
#include "deep/orbit/big_real.hpp"
#include "deep/perturbation_lanes.hpp"
#include "bench/public_views.hpp"

namespace fx {

double DoubleLanesIterations(int rows);  // deep_bench_lanes.cpp

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

DeepView Seahorse() {
  DeepView v;
  v.rule = DeepRule::kConnset5, v.bits = 128, v.N = 20000;
  v.Xmin = "-0.743643887037158704757191506114774", v.Xmax = "-0.743643887037158704747191506114774";
  v.Ymin = "0.131825904205311970490007056385139", v.Ymax = "0.131825904205311970496257056385139";
  return v;
}

DeepView Tip() {
  DeepView v;
  v.rule = DeepRule::kConnset5, v.bits = 384, v.N = 50000;
  v.Xmin = "-5e-101", v.Xmax = "5e-101";
  v.Ymin = "0.9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999996875";
  v.Ymax = "1.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000003125";
  return v;
}

// A view WX × WY about (x, y) at zoom Z (its height 4/Z, Z a decimal of
// any size), at the bits that tell its pixels apart (its point's size over
// the pixel spacing) and 64 more.
DeepView AtZoom(const std::string& x, const std::string& y, const std::string& zoom, std::int32_t N, int WX,
                int WY) {
  BigReal Z(64), lz(64);
  mpfr_set_str(Z, zoom.c_str(), 10, MPFR_RNDN);
  mpfr_mul_ui(lz, Z, static_cast<unsigned long>(WY), MPFR_RNDN), mpfr_div_2ui(lz, lz, 1, MPFR_RNDN);
  mpfr_log2(lz, lz, MPFR_RNDU);  // log2(2/spacing), the spacing 4/(Z·WY)
  const long bits = static_cast<long>(std::ceil(mpfr_get_d(lz, MPFR_RNDU))) + 64;
  const mpfr_prec_t p = bits + 64;
  BigReal cx(p), cy(p), h(p), w(p), t(p);
  mpfr_set_str(cx, x.c_str(), 10, MPFR_RNDN), mpfr_set_str(cy, y.c_str(), 10, MPFR_RNDN);
  mpfr_set_prec(Z, p), mpfr_set_str(Z, zoom.c_str(), 10, MPFR_RNDN);
  mpfr_ui_div(h, 2, Z, MPFR_RNDN);  // the half-height
  mpfr_mul_ui(w, h, static_cast<unsigned long>(WX), MPFR_RNDN), mpfr_div_ui(w, w, static_cast<unsigned long>(WY), MPFR_RNDN);
  auto text = [&](mpfr_srcptr v) {
    char* s = nullptr;
    mpfr_asprintf(&s, "%.*Re", static_cast<int>(bits / 3 + 5), v);
    std::string out(s);
    mpfr_free_str(s);
    return out;
  };
  DeepView v;
  v.rule = DeepRule::kConnset5, v.bits = bits, v.N = N, v.WX = WX, v.WY = WY;
  mpfr_sub(t, cx, w, MPFR_RNDN), v.Xmin = text(t);
  mpfr_add(t, cx, w, MPFR_RNDN), v.Xmax = text(t);
  mpfr_sub(t, cy, h, MPFR_RNDN), v.Ymin = text(t);
  mpfr_add(t, cy, h, MPFR_RNDN), v.Ymax = text(t);
  return v;
}

// The whole run of the fast path on every core, the shares of the pixels
// each tier decided and of the tests stretches skipped, and every 997th
// pixel against the direct loop.
void Whole(benchmark::State& state, const DeepView& view) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state) {
    const double t0 = Seconds();
    const DeepCounts fast = CountDeepView(view, DeepWay::kPerturbation, cores);
    const double t1 = Seconds();
    std::vector<std::pair<int, int>> sample;
    double tests = 0;
    for (int i = 0; i < view.WX * view.WY; ++i) {
      const std::int32_t c = fast.counts[static_cast<size_t>(i)].count;
      tests += c != 0 ? c : view.N;
      if (i % 997 == 0) sample.emplace_back(i % view.WX, i / view.WX);
    }
    const DeepCounts direct = CountDeepPixels(view, DeepWay::kDirect, sample, cores);
    for (size_t i = 0; i < sample.size(); ++i) {
      const auto [J, I] = sample[i];
      if (!(direct.counts[i] == fast.counts[static_cast<size_t>(I * view.WX + J)])) {
        state.SkipWithError("a pixel differs from the direct loop");
      }
    }
    const double pixels = static_cast<double>(view.WX) * view.WY;
    state.SetIterationTime(t1 - t0);
    state.counters["bits"] = static_cast<double>(view.bits);
    state.counters["first_pct"] = 100.0 * static_cast<double>(fast.first_tier_pixels) / pixels;
    state.counters["later_pct"] = 100.0 * static_cast<double>(fast.later_tier_pixels) / pixels;
    state.counters["direct_pct"] = 100.0 * static_cast<double>(fast.direct_pixels) / pixels;
    state.counters["stretched_pct"] = 100.0 * static_cast<double>(fast.stretched_tests) / tests;
    state.counters["trapped_pct"] = 100.0 * static_cast<double>(fast.trapped_pixels) / pixels;
    // The share of the tests the series skip: each pixel starts past the
    // series of the tier that first runs it (the extended one where the
    // view is below the doubles' range).
    const double series = static_cast<double>(fast.wide_series_steps > 0 ? fast.wide_series_steps : fast.series_steps);
    state.counters["series_pct"] = 100.0 * series * pixels / tests;
  }
}

void SideBySide(benchmark::State& state, const DeepView& view) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state) {
    const double t0 = Seconds();
    const DeepCounts fast = CountDeepView(view, DeepWay::kPerturbation, cores);
    const double t1 = Seconds();
    std::vector<std::pair<int, int>> sample;
    std::int64_t all = 0, sampled = 0;
    for (int i = 0; i < view.WX * view.WY; ++i) {
      const std::int32_t c = fast.counts[static_cast<size_t>(i)].count;
      const std::int64_t its = c != 0 ? c : view.N;
      all += its;
      if (i % 53 == 0) sample.emplace_back(i % view.WX, i / view.WX), sampled += its;
    }
    const double t2 = Seconds();
    const DeepCounts direct = CountDeepPixels(view, DeepWay::kDirect, sample, cores);
    const double t3 = Seconds();
    for (size_t i = 0; i < sample.size(); ++i) {
      const auto [J, I] = sample[i];
      if (!(direct.counts[i] == fast.counts[static_cast<size_t>(I * view.WX + J)])) {
        state.SkipWithError("a pixel differs from the direct loop");
      }
    }
    const double direct_s = (t3 - t2) * static_cast<double>(all) / static_cast<double>(sampled);
    state.SetIterationTime(t1 - t0);
    state.counters["direct_s"] = direct_s;
    state.counters["ratio"] = direct_s / (t1 - t0);
    state.counters["iters_per_s_core"] = static_cast<double>(all) / (t1 - t0) / cores;
    state.counters["direct_pct"] = 100.0 * static_cast<double>(fast.direct_pixels) / (view.WX * view.WY);
  }
}

void BM_Seahorse(benchmark::State& state) { SideBySide(state, Seahorse()); }

// The fast path on one core, the seahorse view's middle 40 rows.
void BM_SeahorseOneCore(benchmark::State& state) {
  const DeepView view = Seahorse();
  std::vector<std::pair<int, int>> pixels;
  for (int I = 180; I < 220; ++I) {
    for (int J = 0; J < view.WX; ++J) pixels.emplace_back(J, I);
  }
  for (auto _ : state) {
    const double t0 = Seconds();
    const DeepCounts fast = CountDeepPixels(view, DeepWay::kPerturbation, pixels, 1);
    const double t = Seconds() - t0;
    std::int64_t all = 0;
    for (const DirectCount& c : fast.counts) all += c.count != 0 ? c.count : view.N;
    state.SetIterationTime(t);
    state.counters["iters_per_s_core"] = static_cast<double>(all) / t;
  }
}
void BM_Tip(benchmark::State& state) { SideBySide(state, Tip()); }

void BM_DoubleLanes(benchmark::State& state) {
  if (!HavePerturbedLanes()) {
    state.SkipWithError("no AVX-512 here");
    return;
  }
  for (auto _ : state) {
    const double t0 = Seconds();
    const double its = DoubleLanesIterations(8);
    const double t = Seconds() - t0;
    state.SetIterationTime(t);
    state.counters["iters_per_s_core"] = its / t;
  }
}

// The same rows on every core at once, each thread its own copy.
void BM_DoubleLanesAll(benchmark::State& state) {
  if (!HavePerturbedLanes()) {
    state.SkipWithError("no AVX-512 here");
    return;
  }
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state) {
    std::vector<double> its(static_cast<size_t>(cores));
    const double t0 = Seconds();
    std::vector<std::thread> crew;
    for (int c = 0; c < cores; ++c) crew.emplace_back([&its, c] { its[static_cast<size_t>(c)] = DoubleLanesIterations(8); });
    for (std::thread& t : crew) t.join();
    const double t = Seconds() - t0;
    double all = 0;
    for (double v : its) all += v;
    state.SetIterationTime(t);
    state.counters["iters_per_s_core"] = all / t / cores;
  }
}

BENCHMARK(BM_Seahorse)->Name("deep_seahorse_1e-20/side_by_side")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeahorseOneCore)->Name("deep_seahorse_1e-20/fast_1")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tip)->Name("deep_tip_1e-100/side_by_side")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// The public views whole, each named "deep_<name>/whole".
const bool kPublicViews = [] {
  for (const PublicView& p : PublicViews()) {
    benchmark::RegisterBenchmark(("deep_" + p.name + "/whole").c_str(),
                                 [p](benchmark::State& state) {
                                   Whole(state, AtZoom(p.re, p.im, p.zoom, p.N, static_cast<int>(state.range(0)),
                                                       static_cast<int>(state.range(1))));
                                 })
        ->Args({640, 400})
        ->Args({160, 100})
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();
BENCHMARK(BM_DoubleLanes)->Name("double_lanes/fast_1")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleLanesAll)->Name("double_lanes/fast_all")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fx

BENCHMARK_MAIN();
