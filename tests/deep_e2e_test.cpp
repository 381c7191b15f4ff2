// The z² + c programs at a number of bits as a user runs them: a deep view
// drawn through the fast path leaves the transcript, the PNG and the plane
// files that the direct loop leaves (FX_DEEP=direct), and so does a run
// whose direct loop raises the counter's Overflow; each leaves the same
// where the system starts no thread for it, and so does a run whose
// reference orbit would not fit in the memory the run may take.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/child_run.hpp"
#include "tests/deep_views_test.hpp"
#include "tests/program_run.hpp"

namespace fx {
namespace {

using testing::ChildRun;
using testing::ChildSetup;
using testing::FilesIn;
using testing::ProgramRun;
using testing::RunProgram;
using testing::RunProgramWith;

using Case = testing::DeepCase;

// The small deep views, and points about 0 that stay: the last step of the
// largest N overflows, and a step short of it each pixel is trapped.
std::vector<Case> DeepViews() {
  std::vector<Case> views(std::begin(testing::kSmallDeepViews), std::end(testing::kSmallDeepViews));
  views.push_back({"connset5", "4\n3\n-0.01\n0.01\n-0.01\n0.01\n2147483647\n"});
  views.push_back({"connset2", "4\n3\n-0.01\n0.01\n-0.01\n0.01\n2147483646\n"});
  return views;
}
const std::vector<Case> kDeepViews = DeepViews();

ProgramRun RunWith(const Case& c, const char* deep) { return testing::RunDeepCase(c, "128", deep); }

TEST(DeepRun, TheFastPathLeavesWhatTheDirectLoopLeaves) {
  for (const Case& c : kDeepViews) {
    const ProgramRun fast = RunWith(c, nullptr);
    const ProgramRun direct = RunWith(c, "direct");
    EXPECT_EQ(fast.status, direct.status) << c.program;
    EXPECT_EQ(fast.out, direct.out) << c.program;
    EXPECT_EQ(fast.err, direct.err) << c.program;
    EXPECT_TRUE(FilesIn(fast.dir) == FilesIn(direct.dir)) << c.program;
    EXPECT_EQ(fast.Has(std::string(c.program) + ".png"), fast.status == 0) << c.program;
  }
  // The last run is the Overflow's.
  EXPECT_NE(RunWith(kDeepViews[4], nullptr).status, 0);
}

// A new thread maps a stack as large as the stack limit the process
// started with (pthread_create(3)): with that above the address space
// limit, no thread can be started, while the program itself fits in the
// space. The space is also the runs' memory ceiling.
ChildSetup NoThreads() {
  ChildSetup setup;
  setup.address_space_limit = rlim_t{512} << 20;
  setup.stack_limit = rlim_t{1} << 30;
  setup.args = {"--precision", "128"};
  setup.time_limit_s = 60;  // each view takes well under a second on one thread
  return setup;
}

TEST(DeepRun, NoThreadToBeHadLeavesTheSame) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map far more than the address space allowed";
#else
  const ChildSetup setup = NoThreads();
  for (const Case& c : kDeepViews) {
    const ProgramRun free = RunWith(c, nullptr);
    const ChildRun held = RunProgramWith(c.program, c.answers, testing::FreshDirectory(), setup);
    const testing::DirectoryGuard guards[] = {{free.dir}, {held.dir}};
    if (held.setup_refused) GTEST_SKIP() << held.setup_failure;
    ASSERT_EQ(held.setup_failure, "") << c.program;
    EXPECT_EQ(held.status, free.status) << c.program << ": " << held.err;
    EXPECT_EQ(held.out, free.out) << c.program;
    EXPECT_EQ(held.err, free.err) << c.program;
    EXPECT_TRUE(FilesIn(held.dir) == FilesIn(free.dir)) << c.program;
  }
#endif
}

// A reference orbit takes the memory of the points it keeps: one that
// settles into a cycle ends there, whatever N and the bits, and one that
// would pass the memory the run may take (here an address-space limit) is
// not made, and the view is drawn as FX_DEEP=direct draws it. Each run
// bounded in time and memory.
TEST(DeepRun, AReferenceOrbitKeepsToTheMemoryItMayTake) {
  struct Case {
    const char* what;
    const char* program;
    const char* bits;
    const char* answers;
    rlim_t address_space = RLIM_INFINITY;
  };
  // Points about 0 inside the set, whose orbits settle; and the cusp's
  // row at N = 2^22, whose reference (c = 1/4) neither escapes nor
  // repeats: 2^22 points of 160 bytes, more than half the limit leaves.
  const char* settled = "4\n4\n-0.1\n0.1\n-0.1\n0.1\n4194304\n";
  const Case cases[] = {
      {"a settled orbit at 64 bits", "connset5", "64", settled},
      {"a settled orbit at 4096 bits", "connset5", "4096", settled},
      {"two settled orbits of a Julia set", "fillset10", "128", "4\n4\n-0.1\n0.1\n-0.1\n0.1\n-0.1\n0.1\n4194304\n"},
      {"an orbit past the room", "connset5", "64", "2\n2\n0.249\n0.25\n0\n0.001\n4194304\n", rlim_t{1} << 30},
  };
  constexpr long kMostMemoryKb = 200 << 10;
  for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (c.address_space != RLIM_INFINITY) continue;  // the sanitizers map far more than that
#endif
    const auto dir = testing::FreshDirectory();
    const testing::DirectoryGuard guard{dir};
    testing::ChildSetup setup;
    setup.args = {"--precision", c.bits};
    setup.time_limit_s = 60;
    setup.address_space_limit = c.address_space;
    const testing::ChildRun run = testing::RunProgramWith(c.program, c.answers, dir, setup);
    ASSERT_TRUE(run.setup_failure.empty()) << c.what << ": " << run.setup_failure;
    EXPECT_EQ(run.status, 0) << c.what << " (142: still running after 60 s): " << run.err;
    EXPECT_LT(run.peak_rss_kb, kMostMemoryKb) << c.what;
    setenv("FX_DEEP", "direct", 1);
    const ProgramRun direct = RunProgram(c.program, c.answers, {}, setup.args);
    unsetenv("FX_DEEP");
    EXPECT_EQ(run.out, direct.out) << c.what;
    EXPECT_TRUE(FilesIn(dir) == FilesIn(direct.dir)) << c.what;
    std::printf("  %-36s %6.2f s, %6ld KB at most\n", c.what, run.seconds, run.peak_rss_kb);
  }
}

}  // namespace
}  // namespace fx
