// --precision exact as a user meets it: the four z² + c programs take it
// and every other program refuses it as a usage error that names them; a
// view drawn through the fast path leaves the transcript, the PNG (which
// says "Precision: exact") and the plane files that the slow tier alone
// leaves (FX_DEEP=direct), ties and exact repeats in the view among them;
// the Overflow of the largest N is met where the other formats meet it;
// and a --precision BITS whose bits barely tell the view's pixels apart
// says so, once, and suggests exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/deep_views_test.hpp"
#include "tests/program_run.hpp"

namespace fx {
namespace {

using testing::FilesIn;
using testing::ProgramRun;
using testing::RunProgram;

TEST(ExactRun, OtherProgramsRefuseItAndTouchNothing) {
  const auto dir = testing::FreshDirectory();
  const auto before = FilesIn(dir);
  for (const char* program : {"connset1", "connset4", "fillset3", "fillset9", "rootbasin1"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--precision", "exact"}, std::vector<std::string>{"--precision=exact"}}) {
      const ProgramRun run = RunProgram(program, "16\n10\n", dir, args);
      EXPECT_EQ(run.status, 2) << program;
      EXPECT_EQ(run.out, "") << program;
      EXPECT_NE(run.err.find(std::string(program) +
                             ": --precision exact is taken by connset5, connset2, fillset10 and fillset11 only"),
                std::string::npos)
          << run.err;
    }
  }
  EXPECT_EQ(FilesIn(dir), before);
  const ProgramRun bad = RunProgram("connset5", "", dir, {"--precision", "Exact"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("or exact)"), std::string::npos) << bad.err;
}

using Case = testing::DeepCase;

// The small deep views, and hostile ones: ties and exact repeats.
std::vector<Case> Views() {
  std::vector<Case> views(std::begin(testing::kSmallDeepViews), std::end(testing::kSmallDeepViews));
  // −2 and 2 exactly on the real axis, 1.2 + 1.6i (|c|² = 4) among the points.
  views.push_back({"connset5", "9\n5\n-2\n2\n-1.6\n1.6\n1000\n"});
  views.push_back({"connset2", "11\n9\n-2\n2\n-1.6\n1.6\n1000\n"});
  // 1.8 + 2.4i fixed under 4.32 − 6.24i, |z|² = 9 at every test.
  views.push_back({"fillset10", "3\n3\n4.32\n-6.24\n-1.8\n1.8\n-2.4\n2.4\n100000\n"});
  return views;
}
const std::vector<Case> kViews = Views();

ProgramRun RunExact(const Case& c, const char* deep) { return testing::RunDeepCase(c, "exact", deep); }

TEST(ExactRun, TheFastPathLeavesWhatTheSlowTierLeaves) {
  for (const Case& c : kViews) {
    const ProgramRun fast = RunExact(c, nullptr);
    const ProgramRun slow = RunExact(c, "direct");
    ASSERT_EQ(fast.status, 0) << c.program << ": " << fast.err;
    EXPECT_EQ(fast.out, slow.out) << c.program;
    EXPECT_EQ(fast.err, "") << c.program;
    EXPECT_EQ(slow.err, "") << c.program;
    EXPECT_TRUE(FilesIn(fast.dir) == FilesIn(slow.dir)) << c.program;
    const std::string png = fast.File(std::string(c.program) + ".png");
    EXPECT_NE(png.find(std::string("Precision\0exact", 15)), std::string::npos) << c.program;
  }
}

// The hand-worked counts of the tie views: the planes' colours at those
// pixels, read back from the files through the colour rule.
TEST(ExactRun, TiesAreDecidedExactly) {
  // connset5, 9 × 5 over [−2, 2] × [−1.6, 1.6]: row 2 is the real axis;
  // pixel (0, 2) is −2 (count 0, colour 0) and (8, 2) is 2 (count 3).
  const ProgramRun run = RunExact(kViews[4], nullptr);
  ASSERT_EQ(run.status, 0);
  // Plane bytes: pixel (J, I) is bit 7 − J % 8 of byte 80·I + J / 8 after
  // the 7-byte header, one plane a colour bit (b, r, g, e: 1, 2, 4, 8).
  auto colour = [&](int J, int I) {
    int c = 0;
    const char* planes[] = {"b.", "r.", "g.", "e."};
    for (int bit = 0; bit < 4; ++bit) {
      const std::string p = run.File(planes[bit]);
      const unsigned char byte = static_cast<unsigned char>(p[static_cast<size_t>(7 + 80 * I + J / 8)]);
      if ((byte >> (7 - J % 8)) & 1) c |= 1 << bit;
    }
    return c;
  };
  EXPECT_EQ(colour(0, 2), 0);  // −2: stays
  EXPECT_EQ(colour(8, 2), 3);  // 2: escapes at the third test
  EXPECT_EQ(colour(4, 2), 0);  // 0
  EXPECT_EQ(colour(2, 2), 0);  // −1: 0, −1, 0, ...
}

// At N = 2147483647 a point that stays raises the counter's Overflow: the
// run ends as the slow tier's does, with no picture.
TEST(ExactRun, TheLargestNOverflowsInPlace) {
  const Case c{"connset5", "4\n3\n-0.01\n0.01\n-0.01\n0.01\n2147483647\n"};
  const ProgramRun fast = RunExact(c, nullptr);
  const ProgramRun slow = RunExact(c, "direct");
  EXPECT_EQ(fast.status, 1);
  EXPECT_NE(fast.err.find("connset5: Overflow"), std::string::npos) << fast.err;
  EXPECT_EQ(fast.out, slow.out);
  EXPECT_EQ(fast.err, slow.err);
  EXPECT_FALSE(fast.Has("connset5.png"));
}

// A view 2e-15 wide about 0.74 needs some 55 bits to tell its pixels
// apart: at 64 bits its own rounding may decide counts, and the run says
// so once; at 128 bits, or in a plain run, nothing is said.
TEST(ExactRun, MarginalBitsSaySoAndSuggestExact) {
  const std::string deep = "32\n24\n-0.743643887037152\n-0.74364388703715\n0.131825904205329\n"
                           "0.131825904205331\n600\n";
  const ProgramRun marginal = RunProgram("connset5", deep, {}, {"--precision", "64"});
  EXPECT_EQ(marginal.status, 0);
  const std::string note = "connset5: --precision 64 leaves ";
  const size_t at = marginal.err.find(note);
  ASSERT_NE(at, std::string::npos) << marginal.err;
  EXPECT_EQ(marginal.err.find(note, at + 1), std::string::npos);
  EXPECT_NE(marginal.err.find("--precision exact draws the set itself"), std::string::npos);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--precision", "128"},
                                               std::vector<std::string>{}}) {
    const ProgramRun ample = RunProgram("connset5", deep, {}, args);
    EXPECT_EQ(ample.status, 0);
    EXPECT_EQ(ample.err, "");
  }
  // The picture is the 64-bit loop's own, as before.
  setenv("FX_DEEP", "direct", 1);
  const ProgramRun direct = RunProgram("connset5", deep, {}, {"--precision", "64"});
  unsetenv("FX_DEEP");
  EXPECT_TRUE(FilesIn(direct.dir) == FilesIn(marginal.dir));
}

}  // namespace
}  // namespace fx
