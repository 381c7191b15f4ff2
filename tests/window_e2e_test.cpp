// The graphics screen as a window. The programs run at a pseudo-terminal, as
// a user runs them, with an X server of their own (Xvfb); the tests look at
// the windows through that server: found by title, photographed with
// ImageMagick's import, closed and typed into as a window manager and a user
// would. FX_WINDOW_SCALE=1 makes the window show the screen pixel for pixel.
// Where Xvfb or import is missing the tests that need them say so and skip.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/graphics_screen.hpp"
#include "common/png_file.hpp"
#include "tests/program_run.hpp"
#include "tests/pty_run.hpp"
#include "tests/saved_screen.hpp"

#ifdef FX_WINDOW_TESTS
#include <X11/keysym.h>

#include "tests/x_server.hpp"
#endif

namespace fx::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// At the terminal with the window on `display` (none: headless) at `scale`.
// The terminal does not echo, so that the transcript holds only what the
// program wrote, standard error among it.
PtyOptions AtTerminal(std::optional<std::string> display, std::string scale) {
  PtyOptions options;
  options.echo = false;
  options.err_on_terminal = true;
  options.display = std::move(display);
  options.window_scale = std::move(scale);
  return options;
}

const std::string kPicture = "320\n200\n-2\n0.5\n-1.25\n1.25\n50\n";

// A run with no display, or with one that cannot be opened, is the headless
// run: the same transcript, the same files.
TEST(HeadlessTest, NoDisplayOrAnUnusableOneRunsHeadless) {
  std::vector<std::string> transcripts;
  std::vector<std::map<std::string, std::string>> files;
  for (const std::optional<std::string>& display :
       {std::optional<std::string>(), std::optional<std::string>(":4217")}) {
    const fs::path dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    PtyRun run("connset5", dir, AtTerminal(display, "1"));
    run.Type(kPicture);
    ASSERT_TRUE(run.AwaitKeyMode(seconds(60))) << run.transcript();
    ASSERT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
    transcripts.push_back(run.transcript());
    files.push_back(FilesIn(dir));
  }
  EXPECT_NE(transcripts[0].find("200/200 - done."), std::string::npos) << transcripts[0];
  EXPECT_EQ(transcripts[1], transcripts[0]);
  EXPECT_EQ(files[1], files[0]);
  EXPECT_EQ(files[0]["b."].size(), 32007u);
}

#ifndef FX_WINDOW_TESTS

TEST(WindowTest, WindowTests) {
  GTEST_SKIP() << "this build has no window (configured with FX_WINDOW=OFF, or without SDL2 or X11)";
}

#else

bool SameLocalModes(const termios& a, const termios& b) { return a.c_lflag == b.c_lflag; }

// A slow picture: points at the cusp of the set, where orbits creep.
const std::string kSlowPicture = "640\n400\n0.2499999\n0.2500003\n-0.0000002\n0.0000002\n32000\n";

// What the plane files hold, through `palette`, at `scale`: 8-bit RGB.
std::string PlanesThroughPalette(const fs::path& dir, const std::array<int, 16>& palette, int scale) {
  const SavedScreen screen(dir);
  EXPECT_EQ(screen.problem(), "");
  std::string rgb;
  for (int y = 0; y < kScreenHeight * scale; ++y) {
    for (int x = 0; x < kScreenWidth * scale; ++x) {
      const Rgb c = PaletteCodeToRgb(palette[screen.Colour(x / scale, y / scale)]);
      rgb.push_back(static_cast<char>(c.r)), rgb.push_back(static_cast<char>(c.g)),
          rgb.push_back(static_cast<char>(c.b));
    }
  }
  return rgb;
}

// The first pixel where two pictures differ, for the failure message.
std::string FirstDifference(const std::string& shot, const std::string& expected, int width) {
  if (shot.size() != expected.size()) return "sizes " + std::to_string(shot.size()) + " and " +
                                              std::to_string(expected.size());
  for (size_t i = 0; i < shot.size(); ++i) {
    if (shot[i] != expected[i]) {
      const size_t pixel = i / 3;
      return "first at x " + std::to_string(pixel % width) + ", y " + std::to_string(pixel / width);
    }
  }
  return "none";
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.failure().empty()) GTEST_SKIP() << "Xvfb cannot run here: " << server_.failure();
    view_ = std::make_unique<XView>(server_.display());
    if (!view_->open()) GTEST_SKIP() << "Xvfb started but cannot be reached at " << server_.display();
  }
  PtyOptions WithWindow(const std::string& scale = "1") { return AtTerminal(server_.display(), scale); }

  XServer server_;
  std::unique_ptr<XView> view_;
};

// A smooth hill for the relief renderer, in the height-map file's layout.
void WriteHill(const fs::path& dir) {
  std::ofstream out(dir / "map.dat", std::ios::binary);
  out << " 101 \r\n 101 \r\n";
  char line[32];
  for (int i = 0; i <= 100; ++i) {
    for (int j = 0; j <= 100; ++j) {
      const double h = 30.0 * std::exp(-((j - 50) * (j - 50) + (i - 50) * (i - 50)) / 600.0);
      std::snprintf(line, sizeof line, "%8.4f\r\n", h);
      out << line;
    }
  }
}

struct PictureCase {
  const char* label;
  const char* program;
  std::string answers;
  bool hill;            // map.dat first
  bool grey;            // the relief's palette
  const char* scale;    // FX_WINDOW_SCALE ("": the default)
  int expected_scale;
  const char* title;    // the title at the end
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.label; }

class WindowPictureTest : public WindowTest, public ::testing::WithParamInterface<PictureCase> {};

// The finished picture in the window is the plane files through the palette
// in effect, pixel for pixel, and stays up until the key that ends the run.
TEST_P(WindowPictureTest, ShowsThePlaneFilesThroughThePalette) {
  const PictureCase& c = GetParam();
  if (!OnPath("import")) GTEST_SKIP() << "ImageMagick's import is not installed (Debian: imagemagick)";
  if (!fs::exists(ProgramPath(c.program))) GTEST_SKIP() << c.program << " is not built";
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  if (c.hill) WriteHill(dir);
  PtyRun run(c.program, dir, WithWindow(c.scale));
  run.Type(c.answers);
  ASSERT_TRUE(run.AwaitKeyMode(seconds(120))) << run.transcript();
  const std::optional<Window> w = view_->Await(c.program, seconds(5));
  ASSERT_TRUE(w) << "no window titled " << c.program;
  const auto [width, height] = view_->Size(*w);
  EXPECT_EQ(width, 640 * c.expected_scale);
  EXPECT_EQ(height, 400 * c.expected_scale);

  const std::string expected = PlanesThroughPalette(dir, c.grey ? GreyPalette() : kStandardPalette,
                                                    c.expected_scale);
  std::string shot;
  const auto end = Clock::now() + seconds(5);  // the last refresh may be a moment behind
  do {
    shot = Screenshot(server_.display(), *w);
  } while (shot != expected && Clock::now() < end);
  EXPECT_TRUE(shot == expected) << "the window differs from the plane files: "
                                << FirstDifference(shot, expected, width);
  EXPECT_EQ(view_->Title(*w), c.title);

  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
  EXPECT_FALSE(view_->Await(c.program, milliseconds(0))) << "the window outlived the program";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WindowPictureTest,
    ::testing::Values(
        PictureCase{"connset5", "connset5", kPicture, false, false, "1", 1, "connset5 - 200/200"},
        PictureCase{"connset5_default_scale", "connset5", kPicture, false, false, "", 2,
                    "connset5 - 200/200"},
        PictureCase{"relief_simple", "relief", std::string(12, '\n'), true, true, "1", 1,
                    "relief - 101/101"},
        PictureCase{"relief_fine", "relief", std::string(11, '\n') + "0\n", true, true, "1", 1,
                    "relief - 101/101"}),
    [](const auto& info) { return std::string(info.param.label); });

struct BreakCase {
  const char* label;
  bool at_the_end;  // at the wait for the last key, not while drawing
  bool control_c;   // Ctrl-C typed in the window, not the window closed
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.label; }

class WindowBreakTest : public WindowTest, public ::testing::WithParamInterface<BreakCase> {};

// Closing the window, or Ctrl-C in it, is the break key: "*Break*", exit
// status 130, the terminal as it was, and no file written after it.
TEST_P(WindowBreakTest, IsTheBreakKey) {
  const BreakCase& c = GetParam();
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  run.Type(c.at_the_end ? kPicture : kSlowPicture);
  if (c.at_the_end) {
    ASSERT_TRUE(run.AwaitKeyMode(seconds(60))) << run.transcript();
  }
  const std::optional<Window> w = view_->Await("connset5", seconds(20));
  ASSERT_TRUE(w) << run.transcript();
  const auto files_before = FilesIn(dir);
  if (c.control_c) {
    view_->Type(*w, XK_c, true);
  } else {
    view_->Close(*w);
  }
  // The break is seen within a pixel's work, even inside a row.
  EXPECT_EQ(run.Finish(seconds(10)), 130) << run.transcript();
  EXPECT_NE(run.transcript().find("connset5: *Break*"), std::string::npos) << run.transcript();
  EXPECT_TRUE(SameLocalModes(run.settings(), run.initial()));
  EXPECT_EQ(FilesIn(dir), files_before);
  if (!c.at_the_end) {
    EXPECT_TRUE(files_before.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowBreakTest,
                         ::testing::Values(BreakCase{"closed_while_drawing", false, false},
                                           BreakCase{"control_c_while_drawing", false, true},
                                           BreakCase{"closed_at_the_last_key", true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A screen larger than the display is shown shrunk by the least whole factor
// that fits: every second pixel of every second row of a 2000 x 1500 screen
// on the 1280 x 1024 display.
TEST_F(WindowTest, ShowsALargeScreenScaledDownToFit) {
  if (!OnPath("import")) GTEST_SKIP() << "ImageMagick's import is not installed (Debian: imagemagick)";
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyOptions options = WithWindow("");
  options.args = {"--screen", "2000x1500"};
  PtyRun run("connset5", dir, options);
  run.Type("1990\n1490\n-2\n0.5\n-1.25\n1.25\n30\n");
  ASSERT_TRUE(run.AwaitKeyMode(seconds(120))) << run.transcript();
  const std::optional<Window> w = view_->Await("connset5", seconds(5));
  ASSERT_TRUE(w) << "no window titled connset5";
  const auto [width, height] = view_->Size(*w);
  ASSERT_EQ(width, 1000);
  ASSERT_EQ(height, 750);
  const PngPicture png = ReadPngFile((dir / "connset5.png").string());
  ASSERT_EQ(png.width, 2000);
  std::string expected;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = png.palette[png.pixels[static_cast<size_t>(2 * y) * png.width + 2 * x]];
      expected += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
  }
  std::string shot;
  const auto end = Clock::now() + seconds(5);  // the last refresh may be a moment behind
  do {
    shot = Screenshot(server_.display(), *w);
  } while (shot != expected && Clock::now() < end);
  EXPECT_TRUE(shot == expected) << "the window differs from the picture: "
                                << FirstDifference(shot, expected, width);
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// The processor time a process has taken so far, user and system.
double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// While the window shows a screen at rest, the program takes next to no
// processor time, however large the screen.
TEST_F(WindowTest, ALargeScreenAtRestCostsNoTime) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyOptions options = WithWindow("");
  options.args = {"--screen", "16384x16384"};
  PtyRun run("connset5", dir, options);
  run.Type("64\n40\n-2\n0.5\n-1.25\n1.25\n30\n");
  ASSERT_TRUE(run.AwaitKeyMode(seconds(120))) << run.transcript();
  ASSERT_TRUE(view_->Await("connset5", seconds(5)));
  std::this_thread::sleep_for(milliseconds(500));  // the last refreshes
  const double before = ProcessorSeconds(run.pid());
  std::this_thread::sleep_for(seconds(2));
  EXPECT_LT(ProcessorSeconds(run.pid()) - before, 0.2) << "seconds of processor time in 2 s at rest";
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(30)), 0) << run.transcript();
}

// A key typed in the window ends the wait for the last key as one typed at
// the terminal does.
TEST_F(WindowTest, AKeyInTheWindowEndsTheWait) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  run.Type(kPicture);
  ASSERT_TRUE(run.AwaitKeyMode(seconds(60))) << run.transcript();
  const std::optional<Window> w = view_->Await("connset5", seconds(5));
  ASSERT_TRUE(w);
  EXPECT_EQ(run.PressUntilEnd([&] { view_->Type(*w, XK_space, false); }, seconds(10)), 0) << run.transcript();
  EXPECT_TRUE(SameLocalModes(run.settings(), run.initial()));
}

// The window changes nothing that the program asks, writes or saves; and
// with standard output not a terminal no window is opened at all.
TEST_F(WindowTest, ChangesNothingTheProgramWrites) {
  std::vector<std::string> transcripts;
  std::vector<std::map<std::string, std::string>> files;
  for (const bool window : {false, true}) {
    const fs::path dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    PtyRun run("connset5", dir, window ? WithWindow() : AtTerminal(std::nullopt, "1"));
    run.Type(kPicture);
    ASSERT_TRUE(run.AwaitKeyMode(seconds(60))) << run.transcript();
    EXPECT_EQ(view_->Await("connset5", seconds(window ? 5 : 0)).has_value(), window);
    ASSERT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
    transcripts.push_back(run.transcript());
    files.push_back(FilesIn(dir));
  }
  EXPECT_EQ(transcripts[1], transcripts[0]);
  EXPECT_EQ(files[1], files[0]);

  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyOptions to_file = WithWindow();
  to_file.out_to_file = true;
  PtyRun run("connset5", dir, to_file);
  run.Type(kPicture);
  ASSERT_TRUE(run.AwaitKeyMode(seconds(60))) << run.out_file();
  EXPECT_FALSE(view_->Await("connset5", milliseconds(500))) << "a window with output to a file";
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0);
  EXPECT_NE(run.out_file().find("200/200 - done."), std::string::npos);
  EXPECT_EQ(FilesIn(dir), files[0]);
}

#endif

}  // namespace
}  // namespace fx::testing
