// Exact views of connset5, 640 × 400, beside the same view at a number of
// bits, side by side in one run, each counted whole on every core as the
// programs count it: the exact view (its reference, series and tiers, and
// the slow tier for what they leave) against --precision BITS with 32, 64,
// 128 and 256 bits more than those that tell the view's pixels apart. On
// the benchmark's two views (the seahorse valley 1e-20 wide, N = 20000; the
// tip c = i 1e-100 wide, N = 50000) and public locations (deep_views.txt
// beside this file). Counters: "exact_s" and "bits+D_s" the times;
// "bits+D_same" 1 where that picture's counts are the exact one's;
// "slow_pct" the share of pixels left to the slow tier, "raised_pct" that
// given to the reference at raised bits; "bits_needed".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/public_views.hpp"
#include "deep/deep_picture.hpp"
#include "exact/exact_view.hpp"

namespace fx {
namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


struct Bench {
  DeepView view;  // the answers as decimals, for the BITS runs
  ExactPlane plane;
};

// The view about a centre, 4/Z high: each range the shortest decimal
// within 1/1024 of a pixel spacing of the exact one, for both kinds of run.
Bench ViewAbout(const PublicView& l) {
  const int WX = 640, WY = 400;
  const ExactReal re = *ExactFormat::Parse(l.re), im = *ExactFormat::Parse(l.im), Z = *ExactFormat::Parse(l.zoom);
  const ExactReal h = ExactReal(2) / Z, w = h * WX / WY, spacing = 2 * h / (WY - 1), near = spacing / 1024;
  const ExactReal ranges[] = {ShortestDecimalNear(re - w, near), ShortestDecimalNear(re + w, near),
                              ShortestDecimalNear(im - h, near), ShortestDecimalNear(im + h, near)};
  Bench b;
  b.view.rule = DeepRule::kConnset5, b.view.WX = WX, b.view.WY = WY, b.view.N = l.N;
  b.view.Xmin = ExactFormat::Text(ranges[0]), b.view.Xmax = ExactFormat::Text(ranges[1]);
  b.view.Ymin = ExactFormat::Text(ranges[2]), b.view.Ymax = ExactFormat::Text(ranges[3]);
  b.plane.rule = DeepRule::kConnset5, b.plane.N = l.N;
  const ExactReal dx = (ranges[1] - ranges[0]) / (WX - 1), dy = (ranges[3] - ranges[2]) / (WY - 1);
  for (int J = 0; J < WX; ++J) b.plane.x0.push_back(J * dx + ranges[0]);
  for (int I = 0; I < WY; ++I) b.plane.y0.push_back(ranges[3] - I * dy);
  return b;
}

void SideBySide(benchmark::State& state, const PublicView& l) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const Bench b = ViewAbout(l);
  const ViewExponents e = ExponentsOf(b.plane);
  const long needed = BitsToTellApart(e.largest, *e.finest);
  for (auto _ : state) {
    // The exact view twice, before and after the runs at bits, so that
    // neither kind is the only one to meet a cold machine: its time the
    // lesser.
    std::vector<DirectCount> counts(b.plane.x0.size() * b.plane.y0.size());
    double exact_s = 0;
    std::int64_t slow = 0, raised = 0;
    auto run_exact = [&] {
      const double t0 = Seconds();
      ExactView exact(b.plane, DeepWay::kPerturbation);
      exact.CountWhole({}, cores);
      const double t = Seconds() - t0;
      exact_s = exact_s == 0 ? t : std::min(exact_s, t);
      slow = exact.slow_pixels();
      raised = exact.raised_pixels();
      for (size_t I = 0; I < b.plane.y0.size(); ++I) {
        exact.Row(static_cast<int>(I), 0, std::span<DirectCount>(&counts[I * b.plane.x0.size()], b.plane.x0.size()),
                  {});
      }
    };
    run_exact();
    for (long more : {32L, 64L, 128L, 256L}) {
      DeepView v = b.view;
      v.bits = needed + more;
      const double s0 = Seconds();
      const DeepCounts bits = CountDeepView(v, DeepWay::kPerturbation, cores);
      const double s1 = Seconds();
      const std::string name = "bits+" + std::to_string(more);
      state.counters[name + "_s"] = s1 - s0;
      state.counters[name + "_same"] = bits.counts == counts ? 1 : 0;
    }
    run_exact();
    state.SetIterationTime(exact_s);
    state.counters["exact_s"] = exact_s;
    state.counters["slow_pct"] = 100.0 * static_cast<double>(slow) / static_cast<double>(counts.size());
    state.counters["raised_pct"] = 100.0 * static_cast<double>(raised) / static_cast<double>(counts.size());
    state.counters["bits_needed"] = static_cast<double>(needed);
  }
}

PublicView Seahorse() {
  return {"seahorse_1e-20", "-0.743643887037158704752191506114774", "0.131825904205311970493132056385139", "6.4e20",
          20000};
}
PublicView Tip() { return {"tip_1e-100", "0", "1", "6.4e100", 50000}; }

void Register() {
  std::vector<PublicView> views = {Seahorse(), Tip()};
  for (const PublicView& p : PublicViews()) views.push_back(p);
  for (const PublicView& view : views) {
    benchmark::RegisterBenchmark(("exact_vs_bits/" + view.name).c_str(),
                                 [view](benchmark::State& s) { SideBySide(s, view); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace fx

int main(int argc, char** argv) {
  fx::Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
