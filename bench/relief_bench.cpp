// The relief renderer's drawing, simple and fine, the literal way (one
// triangle after another) and the fast way (rows of cells on one core and on
// every core), on the 101 × 101 Mandelbrot landscape that hgtconn writes for
// the typical use (Height 20, N = 100, −2…0.6 × −1.3…1.3); and the fine
// drawing as a whole run of the relief program, start-up, dialogue and files
// included ("process"), against the same run with every phase the literal
// way ("literal_process": relief_literal, the same map and answers). Each
// case is named "<picture>/<way>" as bench/run.sh expects; the counter
// "picture" is a checksum of the screen, the same for every way of one
// picture.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/whole_run.hpp"
#include "computer/machine.hpp"
#include "threads/ordered_rows.hpp"
#include "relief/scene/dialogue.hpp"
#include "relief/drawing/display_map.hpp"
#include "relief/scene/normals.hpp"
#include "relief/scene/read_data.hpp"
#include "relief/scene/view.hpp"

namespace fx {
namespace {

// A machine whose keyboard holds `keys` and whose text screen is thrown away.
int KeyboardOf(const std::string& keys) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  if (write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  close(fds[1]);
  return fds[0];
}

struct QuietMachine {
  explicit QuietMachine(const std::string& keys = "")
      : in(KeyboardOf(keys)), out(std::fopen("/dev/null", "w")), machine("relief", in, out) {}
  ~QuietMachine() {
    std::fclose(out);
    close(in);
  }
  int in;
  std::FILE* out;
  Machine machine;
};

// A directory that holds the map hgtconn writes for the typical use, for as
// long as the program runs; empty when hgtconn cannot run.
const std::string& MapDirectory() {
  static const struct Dir {
    Dir() {
      std::string d = (std::filesystem::temp_directory_path() / "relief-bench-XXXXXX").string();
      if (!mkdtemp(d.data())) return;
      const std::string command = "cd '" + d +
                                  "' && printf '101\\n101\\n20\\n-2\\n0.6\\n-1.3\\n1.3\\n100\\n\\n' | '" +
                                  FX_BIN_DIR "/hgtconn' > /dev/null";
      if (std::system(command.c_str()) == 0) path = d;
      else std::filesystem::remove_all(d);
    }
    ~Dir() {
      if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::string path;
  } dir;
  return dir.path;
}

// The map that hgtconn writes, read and carried through the phases before
// the drawing; empty when hgtconn cannot run.
std::unique_ptr<ReliefScene> LoadScene(int simple) {
  const std::string& dir = MapDirectory();
  const bool written = !dir.empty();
  auto s = std::make_unique<ReliefScene>();
  if (written) {
    QuietMachine quiet(std::string(12, '\n'));
    AskParameters(quiet.machine.console, *s);  // every default
    s->FileName = dir + "/map.dat";
    s->Simple = simple;
    DeriveParameters(*s);
    ReadData(*s, quiet.machine.console);
    SetUpView(*s);
    GetCoord(*s, quiet.machine);
    GetPolyVect(*s, quiet.machine);
    if (SmoothsNormals(*s)) GetTopVect(*s, quiet.machine);
  }
  if (!written) return nullptr;
  return s;
}

uint32_t ScreenChecksum(const GraphicsScreen& screen) {
  uint32_t h = 2166136261u;  // FNV-1a over the colours
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      h = (h ^ static_cast<uint32_t>(screen.GetPixel(x, y))) * 16777619u;
    }
  }
  return h;
}

// A relief program (`name` in the build's programs) drawing the map finely,
// every answer its default, as a whole process: from its start to its exit.
void RunFineProcess(benchmark::State& state, const char* name) {
  const std::string& dir = MapDirectory();
  if (dir.empty()) {
    state.SkipWithError("hgtconn did not write map.dat");
    return;
  }
  const std::string answers = dir + "/answers.txt";
  std::ofstream(answers) << std::string(11, '\n') << "0\n";
  TimeWholeRuns(state, std::string(FX_BIN_DIR "/") + name, {}, dir, answers, false);
  state.counters["picture"] = PlaneFilesChecksum(dir);
  if (std::string(name) != "relief") state.counters["cores"] = 1;  // the literal run has one thread
}

// DisplayMap (threads 0) or DisplayMapFast on `threads` cores, on a screen
// cleared before each drawing.
void Render(benchmark::State& state, ReliefScene* s, int threads) {
  if (s == nullptr) {
    state.SkipWithError("hgtconn did not write map.dat");
    return;
  }
  QuietMachine quiet;
  Machine& m = quiet.machine;
  for (auto _ : state) {
    m.screen.ClearGraphics();
    if (threads == 0) {
      DisplayMap(*s, m);
    } else {
      DisplayMapFast(*s, m, threads);
    }
    benchmark::ClobberMemory();
  }
  state.counters["picture"] = ScreenChecksum(m.screen);
  state.counters["cores"] = threads;
}

// The three ways of one picture, on one scene that lives as long as the
// program.
void Register(const std::string& picture, int simple) {
  static std::vector<std::unique_ptr<ReliefScene>> scenes;
  scenes.push_back(LoadScene(simple));
  ReliefScene* s = scenes.back().get();
  const struct {
    const char* way;
    int threads;
  } ways[] = {{"literal", 0}, {"fast_1", 1}, {"fast_all", AllCores()}};
  for (const auto& w : ways) {
    const int threads = w.threads;
    benchmark::RegisterBenchmark((picture + "/" + w.way).c_str(),
                                 [s, threads](benchmark::State& state) { Render(state, s, threads); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace
}  // namespace fx

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  fx::Register("relief_simple", -1);
  fx::Register("relief_fine", 0);
  const std::pair<const char*, const char*> runs[] = {{"literal_process", "relief_literal"},
                                                      {"process", "relief"}};
  for (const auto& [way, program] : runs) {
    benchmark::RegisterBenchmark((std::string("relief_fine/") + way).c_str(),
                                 [program](benchmark::State& state) { fx::RunFineProcess(state, program); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
