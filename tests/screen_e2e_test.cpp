// The image programs on a graphics screen of another size: the same
// dialogue, counter and per-point arithmetic, so every pixel that both
// screens have is the pixel of the 640 x 400 run; the picture at the
// screen's size, no plane files unless it is 640 x 400; and a bad option
// touches nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "host/png_file.hpp"
#include "tests/child_run.hpp"
#include "tests/program_run.hpp"

namespace fx {
namespace {

using testing::FilesIn;
using testing::ProgramRun;
using testing::RunProgram;

const std::vector<std::string> kPlaneNames = {"b.", "r.", "g.", "e."};

PngPicture PictureOf(const ProgramRun& run, const std::string& name) {
  return ReadPngFile((run.dir / (name + ".png")).string());
}

// How many pixels of `small`'s area (within both pictures) differ from
// `large`; the first few are reported.
int DifferingPixels(const PngPicture& large, const PngPicture& small) {
  int wrong = 0;
  for (int y = 0; y < std::min(small.height, large.height); ++y) {
    for (int x = 0; x < std::min(small.width, large.width); ++x) {
      const uint8_t a = large.pixels[static_cast<size_t>(y) * large.width + x];
      const uint8_t b = small.pixels[static_cast<size_t>(y) * small.width + x];
      if (a != b && ++wrong <= 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << +a << " vs " << +b;
      }
    }
  }
  return wrong;
}

struct Picture {
  const char* program;
  std::string answers;  // WX and WY first
};

// One of each family, each with a variant parameter where it has one.
const Picture kPictures[] = {
    {"connset5", "-2\n0.75\n-1.25\n1.25\n60\n"},
    {"fillset10", "-0.123\n0.745\n-1.92\n1.92\n-1.2\n1.2\n60\n"},
    {"rootbasin1", "-1.5\n1.5\n-1\n1\n30\n"},
};

TEST(ScreenRun, StandardSizeIsThePlainRun) {
  for (const Picture& p : kPictures) {
    const std::string answers = "640\n400\n" + p.answers;
    const ProgramRun plain = RunProgram(p.program, answers);
    const ProgramRun sized = RunProgram(p.program, answers, {}, {"--screen", "640x400"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(sized.status, 0) << sized.err;
    EXPECT_EQ(sized.out, plain.out) << p.program;
    EXPECT_EQ(sized.err, "");
    for (const std::string& plane : kPlaneNames) {
      EXPECT_EQ(sized.File(plane), plain.File(plane)) << p.program << " " << plane;
    }
    const PngPicture a = PictureOf(plain, p.program), b = PictureOf(sized, p.program);
    EXPECT_EQ(b.width, 640);
    EXPECT_EQ(b.height, 400);
    EXPECT_TRUE(a.pixels == b.pixels) << p.program;
  }
}

// Larger, smaller and odd-sized screens with pictures that reach past them
// or stop short of them: wherever both have a pixel it is the 640 x 400 one.
TEST(ScreenRun, EveryPixelBothScreensHaveIsThePlainRunsPixel) {
  struct Case {
    std::string screen;
    int width, height;
    std::string wx, wy;  // the picture's size
  };
  const Case cases[] = {
      {"1000x700", 1000, 700, "900", "650"},  // past the standard screen on both sides
      {"37x23", 37, 23, "64", "40"},          // clipped at the small screen's edges, an odd width
      {"50x30", 50, 30, "20", "0"},           // no rows: only the backdrop's first row
      {"1x1", 1, 1, "3", "3"},
  };
  for (const Picture& p : kPictures) {
    for (const Case& c : cases) {
      const std::string answers = c.wx + "\n" + c.wy + "\n" + p.answers;
      const ProgramRun plain = RunProgram(p.program, answers);
      const ProgramRun sized = RunProgram(p.program, answers, {}, {"--screen", c.screen});
      ASSERT_EQ(plain.status, 0) << plain.err;
      ASSERT_EQ(sized.status, 0) << sized.err;
      EXPECT_EQ(sized.out, plain.out) << p.program << " " << c.screen;
      const PngPicture large = PictureOf(sized, p.program);
      EXPECT_EQ(large.width, c.width);
      EXPECT_EQ(large.height, c.height);
      EXPECT_EQ(DifferingPixels(large, PictureOf(plain, p.program)), 0)
          << p.program << " " << c.screen;
      // Beyond the standard screen: the picture's own pixels, then the cleared screen.
      if (c.width > 640) {
        EXPECT_NE(large.pixels[100 * c.width + 899], 0) << p.program;
        EXPECT_EQ(large.pixels[100 * c.width + 900], 0) << p.program;
        EXPECT_EQ(large.pixels[650 * c.width + 10], 0) << p.program;
      }
      EXPECT_NE(sized.err.find(": no plane files"), std::string::npos) << sized.err;
      EXPECT_FALSE(sized.Has("b.")) << p.program << " " << c.screen;
    }
  }
}

// Without the plane files of its screen, the run says so and leaves the
// earlier ones; a counter past 999 rows is written in its picture's wide form.
TEST(ScreenRun, OtherSizesLeaveThePlaneFilesAndCountOn) {
  const auto dir = testing::FreshDirectory();
  for (const std::string& plane : kPlaneNames) std::ofstream(dir / plane) << "earlier " << plane;
  const ProgramRun run =
      RunProgram("connset5", "8\n1001\n-2\n0.75\n-1.25\n1.25\n20\n", dir, {"--screen=8x1001"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "connset5: no plane files: they hold a 640 x 400 screen, not 8 x 1001\n");
  for (const std::string& plane : kPlaneNames) EXPECT_EQ(run.File(plane), "earlier " + plane);
  EXPECT_NE(run.out.find("\r999/%1001\r%1000/%1001\r%1001/%1001 - done.\n"), std::string::npos);
  EXPECT_EQ(PictureOf(run, "connset5").height, 1001);
}

// The largest screen: the run completes, its picture is 16384 x 16384, and
// the run peaks at less than a byte a pixel (the screen itself is half a
// byte a pixel, the picture is written a row at a time).
TEST(ScreenRun, TheLargestScreenTakesLessThanAByteAPixel) {
  const auto dir = testing::FreshDirectory();
  testing::ChildSetup setup;
  setup.args = {"--screen", "16384x16384"};
  const testing::ChildRun run =
      testing::RunProgramWith("connset5", "16384\n24\n-2\n0.75\n-1.25\n1.25\n20\n", dir, setup);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string png = run.File("connset5.png");
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(12, 12), std::string("IHDR\0\0\x40\0\0\0\x40\0", 12));  // width, height
  EXPECT_LT(run.peak_rss_kb, 16384L * 16384 / 1024) << "KB";
}

// A bad option, or one a program does not take, draws nothing and touches no file.
TEST(ScreenRun, BadOptionsAreUsageErrors) {
  const auto dir = testing::FreshDirectory();
  std::ofstream(dir / "b.") << "earlier";
  const auto before = FilesIn(dir);
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {"connset5", {"--screen", "0x0"}, "bad screen size '0x0'"},
      {"fillset3", {"--screen", "16385x10"}, "bad screen size '16385x10'"},
      {"rootbasin2", {"--screen", "12"}, "bad screen size '12'"},
      {"connset1", {"--screen", "wide"}, "bad screen size 'wide'"},
      {"connset5", {"--screen", "80x40", "--screen", "80x40"}, "--screen given twice"},
      {"fillset1", {"--screen"}, "--screen needs WIDTHxHEIGHT"},
      {"connset5", {"640x400"}, "unknown argument '640x400'"},
      {"hgtconn", {"--screen", "640x400"}, "unknown argument '--screen'"},
      {"relief", {"--screen", "640x400"}, "unknown argument '--screen'"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.program, "10\n10\n-2\n2\n-2\n2\n10\n", dir, c.args);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_EQ(run.out, "") << c.says;
    EXPECT_EQ(run.err.rfind(std::string(c.program) + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::string(c.program) + " --help"), std::string::npos) << run.err;
    EXPECT_EQ(FilesIn(dir), before) << c.says;
  }
  const ProgramRun help = RunProgram("fillset7", "", dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: fillset7 [--screen WIDTHxHEIGHT] [--precision VALUE] [--bands K]\n", 0), 0u) << help.out;
  EXPECT_EQ(FilesIn(dir), before);
}

}  // namespace
}  // namespace fx
