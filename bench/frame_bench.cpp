// The image frame drawn the literal way (one pixel at a time, every
// iteration) and the fast way (exact periodicity checking, rows on one core
// and on every core), on full-screen pictures whose sets cover much of the
// view; where a rule runs in vector lanes, also the fast way forced to the
// scalar path and to AVX2 (FX_LANES) on one core. Each case is named
// "<picture>/<way>"; bench/run.sh sets the ways of a picture side by side.
// The counter "picture" is a checksum of the screen, the same for every way
// of one picture; "stays" the share of its pixels whose point never
// stopped; "handed_back" the percentage of the lanes' points handed back to
// the scalar path, "rule_steps" how many iterations the lanes took the
// rule's own way, as a percentage of their points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/whole_run.hpp"
#include "formats/bits_format.hpp"
#include "formats/ieee_format.hpp"
#include "frame/image_frame.hpp"
#include "orbit/lane_width.hpp"
#include "computer/machine.hpp"
#include "orbit/quadratic_lanes.hpp"
#include "connset/connset.hpp"
#include "fillset/fillset.hpp"
#include "heightdata/height_data.hpp"
#include "rootbasin/rootbasin.hpp"

namespace fx {
namespace {

FrameParameters FullScreen(float xmin, float xmax, float ymin, float ymax, int N,
                           int width = kScreenWidth, int height = kScreenHeight) {
  FrameParameters p;
  p.WX = width;
  p.WY = height;
  p.Xmin = xmin;
  p.Xmax = xmax;
  p.Ymin = ymin;
  p.Ymax = ymax;
  p.N = N;
  return p;
}

uint32_t ScreenChecksum(const GraphicsScreen& screen) {
  uint32_t h = 2166136261u;  // FNV-1a over the colours
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) h = (h ^ static_cast<uint32_t>(screen.GetPixel(x, y))) * 16777619u;
  }
  return h;
}

// The share of the pixels whose point never stopped (count 0, colour 0).
double ShareThatStays(const GraphicsScreen& screen) {
  long stays = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) stays += screen.GetPixel(x, y) == 0;
  }
  return static_cast<double>(stays) / (static_cast<double>(screen.width()) * screen.height());
}

// The frame's walk over the pixels on a machine whose text goes nowhere,
// with a screen the picture's size when it is larger than the machine's.
// threads 0 is the literal walk.
template <MapVariant V>
void Draw(benchmark::State& state, const V& variant, const FrameParametersOf<typename V::Format>& p, int threads) {
  std::FILE* out = std::fopen("/dev/null", "w");
  {
    Machine machine("bench", -1, out);
    if (p.WX.value() > kScreenWidth || p.WY.value() > kScreenHeight) {
      machine.screen = GraphicsScreen(p.WX.value(), p.WY.value());
    }
    TakeLaneTally();
    for (auto _ : state) {
      if (threads == 0) {
        DrawPicture(machine, variant, p);
      } else {
        DrawPictureFast(machine, variant, p, threads);
      }
      benchmark::ClobberMemory();
    }
    const LaneTally tally = TakeLaneTally();
    state.counters["picture"] = ScreenChecksum(machine.screen);
    state.counters["stays"] = ShareThatStays(machine.screen);
    if (tally.points > 0) {
      state.counters["handed_back"] = 100.0 * tally.handed_back / tally.points;
      state.counters["rule_steps"] = 100.0 * tally.rule_steps / tally.points;
    }
    state.counters["cores"] = threads;
  }
  std::fclose(out);
}

// The ways of one picture, each a case run(state, threads) with threads 0
// for the literal way; with `lanes`, also the scalar path and AVX2 on one
// core. A costly literal way runs once (at N = 10000 it takes seconds); the
// others are repeated, so that the fastest of a few runs can stand for a
// machine that others share.
void RegisterWays(const std::string& picture, bool literal_once,
                  const std::function<void(benchmark::State&, int)>& run, bool lanes = false) {
  struct Way {
    const char* way;
    int threads;
    const char* width;  // FX_LANES for the case; nullptr: the machine's own
  };
  std::vector<Way> ways = {{"literal", 0, nullptr}};
  if (lanes) {
    ways.push_back({"scalar_1", 1, "scalar"});
    if (MachineLaneWidth() > LaneWidth::kAvx2) ways.push_back({"avx2_1", 1, "avx2"});
  }
  ways.push_back({"fast_1", 1, nullptr});
  ways.push_back({"fast_all", AllCores(), nullptr});
  for (const Way& w : ways) {
    auto* b = benchmark::RegisterBenchmark(
        (picture + "/" + w.way).c_str(), [run, w](benchmark::State& state) {
          if (w.width != nullptr) setenv("FX_LANES", w.width, 1);
          run(state, w.threads);
          unsetenv("FX_LANES");
        });
    b->Unit(benchmark::kMillisecond)->UseRealTime();
    if (w.threads == 0 && literal_once) {
      b->Iterations(1);
    } else {
      b->Repetitions(5)->DisplayAggregatesOnly(true);
    }
  }
}

// `lanes`: the picture's rule counts its rows in the vector lanes, so the
// lane widths are timed too.
enum class Lanes { kNo, kYes };

template <MapVariant V>
void Register(const std::string& picture, V variant, const FrameParameters& p, Lanes lanes) {
  variant.FirstPrecomputation();
  variant.SecondPrecomputation();
  RegisterWays(
      picture, true, [variant, p](benchmark::State& state, int threads) { Draw(state, variant, p, threads); },
      lanes == Lanes::kYes);
}

// The height program's walk: the picture and the grid of escape heights.
void DrawHeightsCase(benchmark::State& state, const FrameParameters& p, int threads) {
  std::FILE* out = std::fopen("/dev/null", "w");
  {
    Machine machine("bench", -1, out);
    const auto grid = std::make_unique<HeightGrid>();
    const Hgtconn variant;
    for (auto _ : state) {
      const Real hpeak = threads == 0 ? DrawHeights(machine, variant, p, *grid)
                                      : DrawHeightsFast(machine, variant, p, *grid, threads);
      benchmark::DoNotOptimize(hpeak);
    }
    state.counters["picture"] = ScreenChecksum(machine.screen);
    state.counters["cores"] = threads;
  }
  std::fclose(out);
}

void RegisterHeights(const std::string& picture, const FrameParameters& p) {
  RegisterWays(picture, false, [p](benchmark::State& state, int threads) {
    DrawHeightsCase(state, p, threads);
  });
}

// A directory for the whole runs, for as long as the benchmark runs.
const std::string& RunDirectory() {
  static const struct Dir {
    Dir() {
      path = (std::filesystem::temp_directory_path() / "frame-bench-XXXXXX").string();
      if (!mkdtemp(path.data())) path.clear();
    }
    ~Dir() {
      if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::string path;
  } dir;
  return dir.path;
}

// connset5 run whole, as a user runs it, with `answers` typed (and `screen`
// for --screen, if not empty): "process" on every core, "process_1" on one,
// and with `literal` the program built with the literal loop
// ("literal_process", one thread). The picture's checksum is that of its
// plane files (on the machine's screen).
void RegisterWholeRuns(const std::string& picture, const std::string& answers_text, const std::string& screen,
                       bool literal) {
  const std::string& dir = RunDirectory();
  const std::string answers = dir + "/" + picture + ".txt";
  std::ofstream(answers) << answers_text;
  const bool large = !screen.empty();
  std::vector<std::string> args;
  if (large) args = {"--screen", screen};
  struct Run {
    const char* way;
    const char* program;
    bool one_core;
  };
  std::vector<Run> runs;
  if (literal) runs.push_back({"literal_process", "connset5_literal", false});
  runs.push_back({"process_1", "connset5", true});
  runs.push_back({"process", "connset5", false});
  for (const Run& r : runs) {
    benchmark::RegisterBenchmark((picture + "/" + r.way).c_str(),
                                 [=](benchmark::State& state) {
                                   const std::string sub = dir + "/" + r.way;
                                   std::filesystem::create_directories(sub);
                                   TimeWholeRuns(state, std::string(FX_BIN_DIR "/") + r.program, args, sub, answers,
                                                 r.one_core);
                                   if (!large) state.counters["picture"] = PlaneFilesChecksum(sub);
                                   if (r.program != std::string("connset5")) state.counters["cores"] = 1;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        // A run of seconds (the literal one, the largest screen) fewer times.
        ->Iterations(large || r.program != std::string("connset5") ? 1 : 10)
        ->Repetitions(r.program != std::string("connset5") ? 1 : large ? 3 : 5)
        ->DisplayAggregatesOnly(true);
  }
}

// connset5's classic view, 640 × 400, N = 10000, in each number format:
// the fast way on one core (and, where there are lanes, forced to the scalar
// path) and on every core. A picture named "connset5_classic_<format>".
template <class F>
FrameParametersOf<F> ClassicView() {
  return {640, 400, *F::Parse("-2.5"), *F::Parse("1.3"), *F::Parse("-1.1875"), *F::Parse("1.1875"), 10000};
}

template <class F>
void RegisterClassic(const std::string& format, int bits, bool one_core, bool scalar) {
  struct Way {
    const char* way;
    int threads;
    const char* width;
  };
  std::vector<Way> ways;
  if (scalar) ways.push_back({"scalar_1", 1, "scalar"});
  if (one_core) ways.push_back({"fast_1", 1, nullptr});
  ways.push_back({"fast_all", AllCores(), nullptr});
  for (const Way& w : ways) {
    auto* b = benchmark::RegisterBenchmark(("connset5_classic_" + format + "/" + w.way).c_str(),
                                           [w, bits](benchmark::State& state) {
                                             if (bits > 0) SetBitsPrecision(bits);
                                             if (w.width != nullptr) setenv("FX_LANES", w.width, 1);
                                             Draw(state, Connset5Of<F>{}, ClassicView<F>(), w.threads);
                                             unsetenv("FX_LANES");
                                           });
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(bits > 0 ? 1 : 3)->DisplayAggregatesOnly(true);
  }
}

// The literal loop's iterations per second at `bits`, on one core: an
// 80 × 50 picture across the edge of the set, N = 1000, every iteration
// run, counted from the counts (an escaping point's count is its last
// iteration, one that stays runs N). Its counter "iterations_per_s".
void RegisterRate(int bits) {
  auto* b = benchmark::RegisterBenchmark(("connset5_rate_" + std::to_string(bits) + "/literal").c_str(),
                                         [bits](benchmark::State& state) {
    SetBitsPrecision(bits);
    using F = BitsFormat;
    const FrameParametersOf<F> p{80, 50, *F::Parse("-0.78"), *F::Parse("-0.7"), *F::Parse("0.05"),
                                 *F::Parse("0.15"), 1000};
    const Connset5Of<F> variant;
    const PixelSpacingOf<F> s = SpacingOf(p);
    double iterations = 0;
    for (int I = 0; I < 50; ++I) {
      for (int J = 0; J < 80; ++J) {
        const int count = variant.PointCount(ColumnX0(s, Int16(J)), RowY0(s, Int16(I)), p.N).value();
        iterations += count == 0 ? 1000 : count;
      }
    }
    Draw(state, variant, p, 0);
    state.counters["iterations_per_s"] = benchmark::Counter(iterations, benchmark::Counter::kIsIterationInvariantRate);
  });
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void RegisterFormats() {
  RegisterClassic<SingleFormat>("single", 0, true, true);
  RegisterClassic<DoubleFormat>("double", 0, true, true);
  RegisterClassic<ExtendedFormat>("extended", 0, true, false);
  RegisterClassic<BitsFormat>("bits128", 128, false, false);
  for (const int bits : {128, 256, 1024}) RegisterRate(bits);
}

void RegisterAll() {
  // The Mandelbrot set round its whole body: a fifth of the screen never escapes.
  Register("connset5_N1000", Connset5{}, FullScreen(-2.0f, 0.75f, -1.25f, 1.25f, 1000), Lanes::kYes);
  Register("connset5_N10000", Connset5{}, FullScreen(-2.0f, 0.75f, -1.25f, 1.25f, 10000), Lanes::kYes);
  // The same view on a 3840 x 2400 screen: 36 times the pixels.
  Register("connset5_3840_N1000", Connset5{}, FullScreen(-2.0f, 0.75f, -1.25f, 1.25f, 1000, 3840, 2400), Lanes::kYes);
  // The inside shaded by the closest approach, by its size and by its iteration.
  Register("connset2_N1000", Connset2{}, FullScreen(-2.0f, 0.75f, -1.25f, 1.25f, 1000), Lanes::kYes);
  Register("connset4_N1000", Connset4{}, FullScreen(-2.0f, 0.75f, -1.25f, 1.25f, 1000), Lanes::kYes);
  // c·z·(1 − z): its set of c round the two discs at 0 and 2.
  Register("connset3_N1000", Connset3{}, FullScreen(-1.0f, 3.0f, -1.5f, 1.5f, 1000), Lanes::kYes);
  // c = −0.12 + 0.75i lies in the bulb of period 3: the filled set covers a
  // fifth of this view, its points drawn to a cycle of three. (c = −0.75 +
  // 0.1i lies just outside the Mandelbrot set: its Julia set is dust and
  // every point escapes within a few hundred iterations.)
  Fillset10 julia;
  julia.A = -0.12f;
  julia.B = 0.75f;
  Register("fillset10_N10000", julia, FullScreen(-1.6f, 1.6f, -1.0f, 1.0f, 10000), Lanes::kYes);
  // The four basins of z⁴ − 1 and their boundaries.
  Register("rootbasin1_N100", Rootbasin1{}, FullScreen(-1.5f, 1.5f, -1.5f, 1.5f, 100), Lanes::kNo);
  // The largest height map round the Mandelbrot set.
  FrameParameters heights = FullScreen(-2.0f, 0.6f, -1.3f, 1.3f, 120);
  heights.WX = 201;
  heights.WY = 201;
  RegisterHeights("hgtconn_201_N120", heights);
  // The classic view (examples/connset5-classic.txt) at N = 10000, in the
  // process and run whole, against the whole run of the literal loop.
  const FrameParameters classic = FullScreen(-2.5f, 1.3f, -1.1875f, 1.1875f, 10000);
  Register("connset5_classic_N10000", Connset5{}, classic, Lanes::kYes);
  const std::string view = "-2.5\n1.3\n-1.1875\n1.1875\n";
  RegisterWholeRuns("connset5_classic_N10000", "640\n400\n" + view + "10000\n", "", true);
  // What a pixel costs beside its one iteration (N = 1): the smallest whole
  // run, the machine's screen and the largest.
  RegisterWholeRuns("connset5_2x2_N1", "2\n2\n" + view + "1\n", "", false);
  RegisterWholeRuns("connset5_N1", "640\n400\n" + view + "1\n", "", false);
  RegisterWholeRuns("connset5_16384_N1", "16384\n16384\n" + view + "1\n", "16384x16384", false);
  RegisterFormats();
}

}  // namespace
}  // namespace fx

int main(int argc, char** argv) {
  fx::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
