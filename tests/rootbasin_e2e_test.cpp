#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_run.hpp"
#include "tests/saved_screen.hpp"

namespace fx {
namespace {

// A pixel's colour as the program must leave it.
struct Pin {
  int J, I, colour;
};

TEST(RootbasinEndToEnd, EachProgramAsksDrawsAndSavesItsPicture) {
  // A 5 × 5 picture over -1…1 × -1…1: the points are exact, 0 and ±1 on
  // each axis in steps of 0.5, top row y0 = 1. The colours by hand:
  // - z⁴ − 1: each root is reached in iteration 1 (odd): 1 → 2, −1 → 4,
  //   i → 6, −i → 8; 0 is stopped by the guard (0).
  // - z³ − 1: 1 → (1 rem 4) + 1 = 2; −1 goes to −1/3, 25/9, then down the
  //   axis to 1, |z − 1|² 4.3e-5 after iteration 6 and 1.8e-9 after 7:
  //   (7 rem 4) + 1 = 4; i goes to −1/3 + 2/3i and arrives at
  //   −0.5 + 0.86603i in iteration 4 (8.2e-5, then 7.0e-9): 0 + 5 = 5; −i
  //   likewise at the conjugate root: 9; 0 is stopped by the guard.
  // - 2z³ − z − 1: a root stays put, so the first step is short: 1,
  //   −0.5 + 0.5i and −0.5 − 0.5i all give count 1.
  // - z³ − 1, basin of 1 only: 1 and −1 (as above) give 7; i goes to the
  //   complex root and runs out its iterations (0); 0 is stopped (0).
  // Column 5 lies outside the picture (0).
  const std::string input = "5\n5\n-1\n1\n-1\n1\n40\n";
  const struct {
    const char* name;
    std::vector<Pin> pins;
  } programs[] = {
      {"rootbasin1", {{4, 2, 2}, {0, 2, 4}, {2, 0, 6}, {2, 4, 8}, {2, 2, 0}, {5, 0, 0}}},
      {"rootbasin2", {{4, 2, 2}, {0, 2, 4}, {2, 0, 5}, {2, 4, 9}, {2, 2, 0}, {5, 0, 0}}},
      {"rootbasin3", {{4, 2, 1}, {1, 1, 1}, {1, 3, 1}, {5, 0, 0}}},
      {"rootbasin4", {{4, 2, 7}, {0, 2, 7}, {2, 0, 0}, {2, 2, 0}, {5, 0, 0}}},
  };
  for (const auto& program : programs) {
    const char* name = program.name;
    const testing::ProgramRun run = testing::RunProgram(name, input);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "") << name;

    size_t at = 0;
    for (const char* text :
         {"ニュートン法による解法プログラム", "画面の表示範囲　WX = ", "画面の表示範囲　WY = ",
          "Re z0 の範囲　Xmin = ", "Re z0 の範囲　Xmax = ", "Im z0 の範囲　Ymin = ",
          "Im z0 の範囲　Ymax = ", "計算の打ち切り回数　N = ", "  5/  5", " - done."}) {
      const size_t found = run.out.find(text, at);
      ASSERT_NE(found, std::string::npos) << name << ": \"" << text << "\" not in order";
      at = found;
    }

    std::string planes[4];
    const char* files[] = {"b.", "r.", "g.", "e."};
    const unsigned char segments[] = {0xA8, 0xB0, 0xB8, 0xE0};
    for (int f = 0; f < 4; ++f) {
      planes[f] = run.File(files[f]);
      ASSERT_EQ(planes[f].size(), 32007u) << name << " " << files[f];
      EXPECT_EQ(planes[f].substr(0, 7), (std::string{'\xFD', '\0', static_cast<char>(segments[f]),
                                                     '\0', '\0', '\x00', '\x7D'}))
          << name << " " << files[f];
    }
    const testing::SavedScreen screen(run.dir);
    for (const Pin& pin : program.pins) {
      EXPECT_EQ(screen.Colour(pin.J, pin.I), pin.colour) << name << " at " << pin.J << "," << pin.I;
    }
  }
}

}  // namespace
}  // namespace fx
