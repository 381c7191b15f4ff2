#include <gtest/gtest.h>

#include <string>

#include "rootbasin/rootbasin.hpp"
#include "tests/program_run.hpp"

namespace fx {
namespace {

// The colour of pixel (J, I) from the four plane files' bytes.
int ColourAt(const std::string planes[4], int J, int I) {
  int colour = 0;
  for (int bit = 0; bit < 4; ++bit) {
    const unsigned char byte = static_cast<unsigned char>(planes[bit][7 + I * 80 + J / 8]);
    if (byte & (0x80 >> (J % 8))) colour |= 1 << bit;
  }
  return colour;
}

// The colours the picture should hold, from the variant at the frame's points.
template <class V>
void ExpectPicture(const std::string planes[4], int WX, int WY, Real Xmin, Real Xmax, Real Ymin,
                   Real Ymax, Int16 N, const char* name) {
  V variant;
  variant.SecondPrecomputation();
  const Real dx = (Xmax - Xmin) / (WX - 1), dy = (Ymax - Ymin) / (WY - 1);
  int wrong = 0;
  for (int I = 0; I < WY; ++I) {
    const Real y0 = Ymax - I * dy;
    for (int J = 0; J < WX; ++J) {
      const Real x0 = J * dx + Xmin;
      if (ColourAt(planes, J, I) != ColourOfCount(variant.PointCount(x0, y0, N)).value()) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << name;
  EXPECT_EQ(ColourAt(planes, WX, 0), 0) << name << ": outside the picture";
}

TEST(RootbasinEndToEnd, EachProgramAsksDrawsAndSavesItsPicture) {
  const std::string input = "48\n30\n-1.5\n1.5\n-1.2\n1.2\n40\n";
  using Check = void (*)(const std::string[4], int, int, Real, Real, Real, Real, Int16, const char*);
  const struct {
    const char* name;
    Check expect_picture;
  } programs[] = {{"rootbasin1", ExpectPicture<Rootbasin1>},
                  {"rootbasin2", ExpectPicture<Rootbasin2>},
                  {"rootbasin3", ExpectPicture<Rootbasin3>},
                  {"rootbasin4", ExpectPicture<Rootbasin4>}};
  for (const auto& program : programs) {
    const char* name = program.name;
    const testing::ProgramRun run = testing::RunProgram(name, input);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "") << name;

    size_t at = 0;
    for (const char* text :
         {"ニュートン法による解法プログラム", "画面の表示範囲　WX = ", "画面の表示範囲　WY = ",
          "Re z0 の範囲　Xmin = ", "Re z0 の範囲　Xmax = ", "Im z0 の範囲　Ymin = ",
          "Im z0 の範囲　Ymax = ", "計算の打ち切り回数　N = ", " 30/ 30", " - done."}) {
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
    const Real Xmin = -1.5f, Xmax = 1.5f, Ymin = -1.2f, Ymax = 1.2f;
    program.expect_picture(planes, 48, 30, Xmin, Xmax, Ymin, Ymax, 40, name);
  }
}

}  // namespace
}  // namespace fx
