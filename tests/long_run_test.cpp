// Long runs keep working: the whole screen at the largest iteration limits
// and the relief's fine drawing of the largest grid complete, and the memory
// a run takes does not grow with the number of pixels or triangles (a small
// run and a large one of the same program peak at about the same size).
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/child_run.hpp"

namespace fx {
namespace {

using testing::ChildRun;
using testing::DirectoryGuard;
using testing::FreshDirectory;
using testing::RunProgramWith;

// How much more a large run may peak at than a small one: far below what a
// few bytes kept per pixel or per triangle add up to. The address sanitizer
// holds freed blocks back for a while, so there the counter text formatted
// for every row counts too.
#ifdef __SANITIZE_ADDRESS__
constexpr long kFlatKb = 2048;
#else
constexpr long kFlatKb = 1024;
#endif

// An example's answers (picture size first, N last) with another size and N.
std::string Answers(const std::string& example, int wx, int wy, int n) {
  std::ifstream in(std::string(FX_SOURCE_DIR) + "/examples/" + example + ".txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_GE(lines.size(), 7u) << example;
  if (lines.size() < 7) return "";
  lines[0] = std::to_string(wx);
  lines[1] = std::to_string(wy);
  lines.back() = std::to_string(n);
  std::string answers;
  for (const std::string& line : lines) answers += line + "\n";
  return answers;
}

// While alive, the programs started from this thread run on the same two
// cores. The pixel loop starts a thread a core, and what each thread holds
// of its own (much, under the address sanitizer) depends on how many rows it
// happened to take; on the same two cores both runs have the same threads
// busy, and the difference between them is what the pixels add.
class OnTwoCores {
 public:
  OnTwoCores() {
    saved_ = sched_getaffinity(0, sizeof all_, &all_) == 0;
    if (!saved_) return;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
      if (CPU_ISSET(cpu, &all_)) CPU_SET(cpu, &two), ++taken;
    }
    sched_setaffinity(0, sizeof two, &two);
  }
  ~OnTwoCores() {
    if (saved_) sched_setaffinity(0, sizeof all_, &all_);
  }
  OnTwoCores(const OnTwoCores&) = delete;
  OnTwoCores& operator=(const OnTwoCores&) = delete;

 private:
  cpu_set_t all_{};
  bool saved_ = false;
};

ChildRun RunToTheEnd(const std::string& program, const std::string& input) {
  const auto dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  ChildRun run = RunProgramWith(program, input, dir);
  EXPECT_EQ(run.status, 0) << program << ": " << run.err;
  EXPECT_EQ(run.File("b.").size(), 32007u) << program;
  return run;
}

TEST(LongRuns, TheWholeScreenAtN30000CompletesInFlatMemory) {
  for (const std::string example : {"connset5-classic", "fillset10-rabbit", "rootbasin1-four-roots"}) {
    const std::string program = example.substr(0, example.find('-'));
    const OnTwoCores cores;
    const ChildRun small = RunToTheEnd(program, Answers(example, 64, 40, 30000));
    const ChildRun large = RunToTheEnd(program, Answers(example, 640, 400, 30000));
    EXPECT_NE(large.out.find("400/400 - done."), std::string::npos) << program;
    EXPECT_LT(large.peak_rss_kb - small.peak_rss_kb, kFlatKb)
        << program << ": " << small.peak_rss_kb << " KB for 64 x 40, " << large.peak_rss_kb
        << " KB for 640 x 400";
    std::printf("%s 640 x 400, N = 30000: %.2f s, %ld KB (64 x 40: %ld KB)\n", program.c_str(), large.seconds,
                large.peak_rss_kb, small.peak_rss_kb);
  }
}

// The largest grid against one half as wide: twice the triangles and a wider
// picture, drawn row by row through the same number of rows.
TEST(LongRuns, TheFineReliefOfTheLargestGridCompletesInFlatMemory) {
  const char* const fine = "\n\n\n\n\n\n\n\n\n\n\n0\n\n";
  ChildRun runs[2];
  const int widths[2] = {51, 101};
  for (int k = 0; k < 2; ++k) {
    const auto dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    const std::string map = std::to_string(widths[k]) + "\n101\n20\n-2.0\n0.5\n-1.25\n1.25\n100\n\n";
    ASSERT_EQ(RunProgramWith("hgtconn", map, dir).status, 0);
    runs[k] = RunProgramWith("relief", fine, dir);
    ASSERT_EQ(runs[k].status, 0) << runs[k].err;
  }
  EXPECT_NE(runs[1].out.find("5/5 DisplayMap\n"), std::string::npos);
  EXPECT_NE(runs[1].out.find("101/101 - done.\n\n"), std::string::npos);
  // The drawing's workers each keep a row's steps in hand, and how many are
  // in flight at the peak varies from run to run: twice the margin.
  EXPECT_LT(runs[1].peak_rss_kb - runs[0].peak_rss_kb, 2 * kFlatKb)
      << runs[0].peak_rss_kb << " KB for 51 x 101, " << runs[1].peak_rss_kb << " KB for 101 x 101";
  std::printf("relief fine, 101 x 101: %.2f s, %ld KB (51 x 101: %ld KB)\n", runs[1].seconds,
              runs[1].peak_rss_kb, runs[0].peak_rss_kb);
}

}  // namespace
}  // namespace fx
