// --bands K as a user meets it: the values it takes and its usage errors,
// which programs take it, a banded picture's every pixel against the rule
// by its count, its record and replay, and --bands 1 as the plain run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "connset/connset.hpp"
#include "frame/band_colour.hpp"
#include "frame/pixel_point.hpp"
#include "host/png_file.hpp"
#include "tests/program_run.hpp"
#include "tests/saved_screen.hpp"

namespace fx {
namespace {

using testing::FilesIn;
using testing::ProgramRun;
using testing::RunProgram;

constexpr const char* kAnswers = "16\n10\n-2\n0.5\n-1.25\n1.25\n50\n";

TEST(BandsRun, BadValuesAndPicturesWithoutIterationsAreUsageErrorsThatTouchNothing) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {"connset5", {"--bands"}, "--bands needs K"},
      {"connset5", {"--bands", "0"}, "bad bands '0'"},
      {"connset1", {"--bands=-3"}, "bad bands '-3'"},
      {"fillset10", {"--bands", "2147483648"}, "bad bands '2147483648'"},
      {"rootbasin3", {"--bands", "1e3"}, "bad bands '1e3'"},
      {"connset5", {"--bands="}, "bad bands ''"},
      {"connset5", {"--bands", "2", "--bands=2"}, "--bands given twice"},
      {"connset2", {"--bands", "2"}, "--bands is not for connset2: its inside is shaded by the orbit's closest approach"},
      {"fillset11", {"--bands=1"}, "--bands is not for fillset11: it gives every escaping point one colour"},
      {"rootbasin1", {"--bands", "3"}, "--bands is not for rootbasin1: its colours are the root reached"},
      {"rootbasin2", {"--bands", "3"}, "--bands is not for rootbasin2: its colours are the root reached"},
      {"rootbasin4", {"--bands", "3"}, "--bands is not for rootbasin4: it colours the basin of the root 1 alone"},
      {"hgtconn", {"--bands", "2"}, "unknown argument '--bands'"},
      {"relief", {"--bands=2"}, "unknown argument '--bands=2'"},
  };
  const auto dir = testing::FreshDirectory();
  const testing::DirectoryGuard guard{dir};
  const auto before = FilesIn(dir);
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.program, kAnswers, dir, c.args);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_EQ(run.out, "") << c.says;
    EXPECT_NE(run.err.find(std::string(c.program) + ": " + c.says), std::string::npos) << run.err;
    EXPECT_EQ(FilesIn(dir), before) << c.says;
  }
  // Where it is taken, --help says so; where refused, it is not offered.
  EXPECT_NE(RunProgram("connset4", "", {}, {"--help"}).out.find("--bands K"), std::string::npos);
  EXPECT_EQ(RunProgram("connset2", "", {}, {"--help"}).out.find("--bands"), std::string::npos);
}

// The reference rule, written out: ((count − 1) div K) rem 14 + 1, and
// count 0 colour 0.
TEST(BandsRun, TheRuleByATableOfCounts) {
  const struct {
    int count, bands, colour;
  } cases[] = {
      {0, 1, 0},      {1, 1, 1},      {14, 1, 14},         {15, 1, 1},     {32767, 1, 7},
      {0, 5, 0},      {1, 5, 1},      {5, 5, 1},           {6, 5, 2},      {70, 5, 14},
      {71, 5, 1},     {0, 1000, 0},   {1000, 1000, 1},     {1001, 1000, 2}, {14001, 1000, 1},
      {2147483647, 2147483647, 1},    {2147483647, 1, 2147483646 % 14 + 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BandColourOfCount(c.count, c.bands), c.colour) << c.count << " in bands of " << c.bands;
  }
}

// Every pixel of a banded picture is its count's colour by the rule, the
// count the literal loop's; its PNG records the bands, and replay draws it
// again byte for byte.
TEST(BandsRun, EveryPixelIsItsCountsBand) {
  const std::string answers = "80\n50\n-0.7475\n-0.7425\n0.1\n0.1031\n1500\n";
  const Connset5 variant;
  const PixelSpacing spacing = SpacingOf(80, 50, -0.7475f, -0.7425f, 0.1f, 0.1031f);
  for (const int bands : {1, 3, 14, 250}) {
    const ProgramRun run = RunProgram("connset5", answers, {}, {"--bands", std::to_string(bands)});
    const testing::DirectoryGuard guard{run.dir};
    ASSERT_EQ(run.status, 0) << run.err;
    const testing::SavedScreen screen(run.dir);
    ASSERT_EQ(screen.problem(), "");
    std::set<int> colours;
    for (int I = 0; I < 50; ++I) {
      for (int J = 0; J < 80; ++J) {
        const PlanePoint point = PointOfPixel(spacing, Int16(J), Int16(I));
        const int count = variant.PointCount(point.x0, point.y0, Int16(1500)).value();
        const int expected = count == 0 ? 0 : (count - 1) / bands % 14 + 1;
        ASSERT_EQ(screen.Colour(J, I), expected) << "pixel " << J << ", " << I << ": count " << count;
        colours.insert(expected);
      }
    }
    EXPECT_GE(colours.size(), bands == 250 ? 3u : 10u) << "a picture of few bands shows nothing";
    const PngPicture png = ReadPngFile((run.dir / "connset5.png").string());
    const bool recorded = std::find(png.text.begin(), png.text.end(),
                                    PngText{"Bands", std::to_string(bands)}) != png.text.end();
    EXPECT_EQ(recorded, bands != 1);
    const ProgramRun replayed = RunProgram("replay", "", {}, {(run.dir / "connset5.png").string()});
    const testing::DirectoryGuard replayed_guard{replayed.dir};
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_TRUE(replayed.File("connset5.png") == run.File("connset5.png"));
  }
  // --bands 1 is the plain run, file for file.
  const ProgramRun plain = RunProgram("connset5", answers);
  const ProgramRun one = RunProgram("connset5", answers, {}, {"--bands=1"});
  const testing::DirectoryGuard plain_guard{plain.dir}, one_guard{one.dir};
  EXPECT_EQ(one.out, plain.out);
  EXPECT_TRUE(FilesIn(one.dir) == FilesIn(plain.dir));
}

}  // namespace
}  // namespace fx
