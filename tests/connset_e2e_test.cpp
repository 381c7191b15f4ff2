// The Mandelbrot programs run from end to end, as a user runs them with an
// answers file.
#include <gtest/gtest.h>

#include "tests/program_run.hpp"
#include "tests/saved_screen.hpp"

namespace fx {
namespace {

using testing::RunProgram;

// The colour of a pixel, from the four plane files a run left.
int PixelColour(const testing::ProgramRun& run, int x, int y) {
  const testing::SavedScreen screen(run.dir);
  EXPECT_EQ(screen.problem(), "");
  return screen.Colour(x, y);
}

std::string Prompts(const std::string& wx, const std::string& wy, const std::string& rest) {
  return "マンデルブロ集合表示プログラム\n画面の表示範囲　WX = " + wx + "\n画面の表示範囲　WY = " + wy +
         "\n" + rest;
}

TEST(ConnsetRun, SmallPictureTranscriptFilesAndPixels) {
  const auto run = RunProgram("connset5", "4\n3\n-2\n0.5\n-1.25\n1.25\n30\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Prompts("4", "3",
                             "Re c の範囲　Xmin = -2\nRe c の範囲　Xmax = 0.5\n"
                             "Im c の範囲　Ymin = -1.25\nIm c の範囲　Ymax = 1.25\n"
                             "計算の打ち切り回数　N = 30\n"
                             "\r  1/  3\r  2/  3\r  3/  3 - done.\n"));
  for (const char* name : {"b.", "r.", "g.", "e."}) {
    ASSERT_EQ(run.File(name).size(), 32007u) << name;
  }
  // The points are x0 = -2, -1.1666666, -0.3333333, 0.49999994 (the last one
  // J·dx short of Xmax) and y0 = 1.25, 0, -1.25; their orbits by hand:
  // -2 + 1.25i is outside the circle at z1 (count 2); -1.1666666 ± 1.25i
  // leaves it at z2 (|z2|² ≈ 4.65, count 3); -0.3333333 ± 1.25i at z3
  // (z3 ≈ 2.68 ∓ 0.24i, count 4); 0.49999994 ± 1.25i at z2 (-0.81 ± 2.5i,
  // count 3). On the axis, -2 goes 0, -2, 2, 2, … with |z|² = 4, never
  // above it (count 0); -1.1666666 lies in the period-2 disc and
  // -0.3333333 in the cardioid (count 0); 0.49999994 goes 0.5, 0.75, 1.06,
  // 1.63, 3.15 and leaves at z5 (count 6). Every count is its colour.
  const int colours[3][4] = {{2, 3, 4, 3}, {0, 0, 0, 6}, {2, 3, 4, 3}};
  for (int I = 0; I < 3; ++I) {
    for (int J = 0; J < 4; ++J) EXPECT_EQ(PixelColour(run, J, I), colours[I][J]) << J << "," << I;
  }
  EXPECT_EQ(PixelColour(run, 4, 0), 0);
  EXPECT_EQ(PixelColour(run, 0, 3), 0);
}

TEST(ConnsetRun, EmptyAndOversizedPictures) {
  // No rows: no counter, " - done." alone, the files still written.
  auto run = RunProgram("connset1", "10\n0\n-2\n2\n-2\n2\n10\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("N = 10\n - done.\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.File("e.").size(), 32007u);
  EXPECT_EQ(PixelColour(run, 0, 0), 15);  // the backdrop of row 0 stays

  // No columns: the counter runs through every row, column 0 keeps the backdrop.
  run = RunProgram("connset2", "0\n5\n-2\n2\n-2\n2\n10\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\r  5/  5 - done.\n"), std::string::npos);
  EXPECT_EQ(PixelColour(run, 0, 4), 15);
  EXPECT_EQ(PixelColour(run, 1, 0), 0);

  // Wider than the screen: computed, counted, and cut at the screen's edge.
  // The last column shown, x0 = 639·(4/699) - 2 ≈ 1.657, has |c|² > 4 in
  // both rows (y0 = ±2): count 2. What lies beyond the edge must not wrap
  // round into the row below the picture, which stays 0.
  run = RunProgram("connset5", "700\n2\n-2\n2\n-2\n2\n5\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.File("b.").size(), 32007u);
  EXPECT_NE(run.out.find("  2/  2 - done."), std::string::npos);
  for (int I = 0; I < 2; ++I) {
    EXPECT_EQ(PixelColour(run, 0, I), 2) << I;
    EXPECT_EQ(PixelColour(run, 639, I), 2) << I;
  }
  const testing::SavedScreen wide(run.dir);
  ASSERT_EQ(wide.problem(), "");
  for (int J = 0; J < 640; ++J) ASSERT_EQ(wide.Colour(J, 2), 0) << J;
}

TEST(ConnsetRun, PlatformErrorsStopBeforeAnyFile) {
  const struct {
    const char* program;
    const char* input;
    const char* message;
  } cases[] = {
      {"connset5", "1\n5\n-2\n2\n-2\n2\n10\n", "connset5: Division by zero\n"},
      {"connset3", "5\n1\n-2\n2\n-2\n2\n10\n", "connset3: Division by zero\n"},
      {"connset4", "3\n3\n-0.1\n0.1\n-0.1\n0.1\n32767\n", "connset4: Overflow\n"},
      {"connset5", "3\n3\n-2\n", "connset5: Input past end\n"},
  };
  for (const auto& c : cases) {
    const auto run = RunProgram(c.program, c.input);
    EXPECT_EQ(run.status, 1) << c.program << " " << c.input;
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(run.Has("b.")) << c.program;
  }
}

TEST(ConnsetRun, WrongAnswersAreAskedAgain) {
  const auto run = RunProgram("connset5", "x\n2\n99999\n2\n-2\n2\n-2\n2\nfive\n3\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("WX = x\n\n再入力してください\n画面の表示範囲　WX = 2\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("N = five\n\n再入力してください\n"), std::string::npos);
}

}  // namespace
}  // namespace fx
