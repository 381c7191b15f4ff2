// The relief renderer's phases after reading, in simple and in fine drawing,
// on the 101 × 101 Mandelbrot landscape that hgtconn writes for the typical
// use (Height 20, N = 100, the rectangle round the set).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "common/machine.hpp"
#include "relief/dialogue.hpp"
#include "relief/display_map.hpp"
#include "relief/normals.hpp"
#include "relief/read_data.hpp"
#include "relief/view.hpp"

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

// The map that hgtconn writes, read once; empty when hgtconn cannot run.
std::unique_ptr<ReliefScene> LoadScene(int simple) {
  std::string dir = (std::filesystem::temp_directory_path() / "relief-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return nullptr;
  const std::string command = "cd '" + dir + "' && printf '101\\n101\\n20\\n-2.0\\n0.5\\n-1.25\\n1.25\\n100\\n\\n' | '" +
                              FX_BIN_DIR "/hgtconn' > /dev/null";
  const bool written = std::system(command.c_str()) == 0;
  auto s = std::make_unique<ReliefScene>();
  if (written) {
    QuietMachine quiet(std::string(12, '\n'));
    AskParameters(quiet.machine.console, *s);  // every default
    s->FileName = dir + "/map.dat";
    s->Simple = simple;
    DeriveParameters(*s);
    ReadData(*s, quiet.machine.console);
  }
  std::filesystem::remove_all(dir);
  if (!written) return nullptr;
  return s;
}

void Render(benchmark::State& state, int simple) {
  const auto s = LoadScene(simple);
  if (!s) {
    state.SkipWithError("hgtconn did not write map.dat");
    return;
  }
  QuietMachine quiet;
  Machine& m = quiet.machine;
  for (auto _ : state) {
    SetUpView(*s);
    GetCoord(*s, m);
    GetPolyVect(*s, m);
    if (s->Simple != -1) GetTopVect(*s, m);
    m.screen.ClearGraphics();
    DisplayMap(*s, m);
    benchmark::ClobberMemory();
  }
  int drawn = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) drawn += m.screen.GetPixel(x, y) != 0;
  }
  state.counters["pixels"] = drawn;
}

void BM_ReliefSimple(benchmark::State& state) { Render(state, -1); }
void BM_ReliefFine(benchmark::State& state) { Render(state, 0); }

BENCHMARK(BM_ReliefSimple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReliefFine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fx

BENCHMARK_MAIN();
