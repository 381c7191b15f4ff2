// The graphics screen as a window. The programs run at a pseudo-terminal, as
// a user runs them, with an X server of their own (Xvfb); the tests look at
// the windows through that server: found by title, photographed with
// ImageMagick's import, closed and typed into as a window manager and a user
// would. FX_WINDOW_SCALE=1 makes the window show the screen pixel for pixel.
// Where Xvfb or import is missing the tests that need them say so and skip.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "connset/connset.hpp"
#include "formats/ieee_format.hpp"
#include "frame/frame_dialogue.hpp"
#include "frame/pixel_point.hpp"
#include "frame/zoom_view.hpp"
#include "machine/arith.hpp"
#include "machine/graphics_screen.hpp"
#include "machine/number_text.hpp"
#include "host/png_file.hpp"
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
  // connset5 with the window at its own scale, on a screen of `size`, given `answers`.
  std::unique_ptr<PtyRun> OnScreen(const fs::path& dir, const std::string& size, const std::string& answers) {
    PtyOptions options = WithWindow("");
    options.args = {"--screen", size};
    auto run = std::make_unique<PtyRun>("connset5", dir, options);
    run->Type(answers);
    return run;
  }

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
  const std::unique_ptr<PtyRun> drawn = OnScreen(dir, "2000x1500", "1990\n1490\n-2\n0.5\n-1.25\n1.25\n30\n");
  PtyRun& run = *drawn;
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
  const std::unique_ptr<PtyRun> drawn = OnScreen(dir, "16384x16384", "64\n40\n-2\n0.5\n-1.25\n1.25\n30\n");
  PtyRun& run = *drawn;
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

// The mouse as a user moves it: xdotool's commands (through the X server's
// test extension), run without a shell. False when xdotool failed.
bool Pointer(const std::string& display, Window w, const std::vector<std::string>& commands) {
  std::vector<std::string> words{"xdotool"};
  const std::string window = std::to_string(w);
  for (const std::string& c : commands) words.push_back(c == "W" ? window : c);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp("xdotool", argv.data());
    _exit(127);
  }
  int raw = 0;
  return pid > 0 && waitpid(pid, &raw, 0) == pid && WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

std::vector<std::string> MoveTo(int x, int y) {
  return {"mousemove", "--window", "W", std::to_string(x), std::to_string(y)};
}

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string kTitle = "マンデルブロ集合表示プログラム";
const std::string kDone = " - done.";

// The lines a zoom printed last, from the title through the N prompt with
// its answer, with the terminal's line ends made plain; and the answers.
struct PrintedView {
  std::string text;
  std::vector<std::string> answers;
};
PrintedView LastPrintedView(const std::string& transcript) {
  PrintedView view;
  const size_t title = transcript.rfind(kTitle);
  if (title == std::string::npos) return view;
  size_t at = title;
  for (int line = 0; line < 8; ++line) {
    const size_t end = transcript.find("\r\n", at);
    if (end == std::string::npos) return {};
    const std::string text = transcript.substr(at, end - at);
    view.text += text + "\n";
    if (line > 0) view.answers.push_back(text.substr(text.rfind("= ") + 2));
    at = end + 2;
  }
  return view;
}

std::string Joined(const std::vector<std::string>& answers) {
  std::string text;
  for (const std::string& a : answers) text += a + "\n";
  return text;
}

// The plane files and the PNG the window's run left in `files` are those
// `typed` left.
void ExpectFilesOf(std::map<std::string, std::string>& files, const ProgramRun& typed, const char* whose) {
  for (const char* file : {"b.", "r.", "g.", "e.", "connset5.png"}) {
    EXPECT_TRUE(files[file] == typed.File(file)) << file << " differs from the " << whose;
  }
}

class WindowZoomTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian: xdotool)";
  }
  // The run's answers typed, until it waits for its last key; its window.
  std::optional<Window> AwaitPicture(PtyRun& run, const std::string& answers) {
    run.Type(answers);
    if (!run.AwaitKeyMode(seconds(120))) return std::nullopt;
    return view_->Await("connset5", seconds(5));
  }
  bool Do(Window w, const std::vector<std::string>& commands) {
    return Pointer(server_.display(), w, commands);
  }
  // Until the view a gesture asked for (after `from` bytes of the
  // transcript) is finished and the run waits again.
  static bool AwaitNextView(PtyRun& run, size_t from) {
    return run.AwaitOutput(kDone, seconds(120), from) && run.AwaitKeyMode(seconds(60));
  }
};

// A view's point of pixel (J, I), as typed runs compute it.
Real XAt(Real Xmin, Real Xmax, int WX, int J) { return Int16(J) * Real((Xmax - Xmin) / (WX - 1)) + Xmin; }
Real YAt(Real Ymin, Real Ymax, int WY, int I) { return Ymax - Int16(I) * Real((Ymax - Ymin) / (WY - 1)); }

// On the picture of kPicture shown at twice its size: a rectangle dragged,
// then a right click in the view it gave. Each prints its view's title and
// answers exactly as a piped run of those answers prints them, and leaves
// that run's plane files and PNG (with its record), byte for byte. While the rectangle is
// dragged the window outlines it in inverse colours, and nothing else
// changes.
TEST_F(WindowZoomTest, ADragAndARightClickDrawWhatTheirAnswersDrawTyped) {
  if (!OnPath("import")) GTEST_SKIP() << "ImageMagick's import is not installed (Debian: imagemagick)";
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow("2"));
  const std::optional<Window> w = AwaitPicture(run, kPicture);
  ASSERT_TRUE(w) << run.transcript();

  // Window (101, 100) to (300, 251) at twice the size: pixels (50, 50) to (150, 125).
  ASSERT_TRUE(Do(*w, Then(MoveTo(101, 100), Then({"mousedown", "1"}, Then(MoveTo(200, 180), MoveTo(300, 251))))));
  std::string expected = PlanesThroughPalette(dir, kStandardPalette, 2);
  for (int y = 100; y <= 251; ++y) {
    for (int x = 100; x <= 301; ++x) {
      if (y == 100 || y == 251 || x == 100 || x == 301) {
        for (int k = 0; k < 3; ++k) expected[(y * 1280 + x) * 3 + k] ^= '\xff';
      }
    }
  }
  std::string shot;
  const auto end = Clock::now() + seconds(5);
  do {
    shot = Screenshot(server_.display(), *w);
  } while (shot != expected && Clock::now() < end);
  EXPECT_TRUE(shot == expected) << "not the picture with the rectangle outlined: "
                                << FirstDifference(shot, expected, 1280);
  size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, {"mouseup", "1"}));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  const std::vector<std::string> dragged = {
      "320", "200", ShortestRealText(XAt(-2, 0.5f, 320, 50)), ShortestRealText(XAt(-2, 0.5f, 320, 150)),
      ShortestRealText(YAt(-1.25f, 1.25f, 200, 125)), ShortestRealText(YAt(-1.25f, 1.25f, 200, 50)), "50"};
  EXPECT_EQ(LastPrintedView(run.transcript()).answers, dragged) << run.transcript();

  // A right click at window (321, 201): pixel (160, 100) of the zoomed view.
  from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(321, 201), {"click", "3"})));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  const PrintedView out = LastPrintedView(run.transcript());
  const Real Xmin = *ParseReal(dragged[2]), Xmax = *ParseReal(dragged[3]);
  const Real Ymin = *ParseReal(dragged[4]), Ymax = *ParseReal(dragged[5]);
  const Real x0 = XAt(Xmin, Xmax, 320, 160), y0 = YAt(Ymin, Ymax, 200, 100);
  EXPECT_EQ(out.answers, (std::vector<std::string>{
                             "320", "200", ShortestRealText(x0 - (Xmax - Xmin)), ShortestRealText(x0 + (Xmax - Xmin)),
                             ShortestRealText(y0 - (Ymax - Ymin)), ShortestRealText(y0 + (Ymax - Ymin)), "50"}));

  // The view the right click left, as a piped run of its answers draws it.
  const ProgramRun typed = RunProgram("connset5", Joined(out.answers));
  const DirectoryGuard typed_dir{typed.dir};
  ASSERT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(typed.out.substr(0, out.text.size()), out.text);
  std::map<std::string, std::string> files = FilesIn(dir);
  ExpectFilesOf(files, typed, "typed run's");
  // Its picture records its own answers, so replay draws it again.
  const ProgramRun replayed = RunProgram("replay", "", {}, {(dir / "connset5.png").string()});
  const DirectoryGuard replayed_dir{replayed.dir};
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_TRUE(replayed.File("connset5.png") == files["connset5.png"]);
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// Zoom keeps the format: in double, a drag on a view 1e-9 wide (where every
// single column would be one value) gives the corner pixels' points in
// double arithmetic, printed in the shortest text that reads back as the
// same doubles; a piped run of them with --precision double leaves the same
// files.
TEST_F(WindowZoomTest, InDoubleTheNewRangesAreTheCornerPixelsDoubles) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyOptions options = WithWindow("1");
  options.args = {"--precision", "double"};
  PtyRun run("connset5", dir, options);
  // N = 3000: a picture that is not all colour 0, which a window shows.
  const std::string deep = "320\n200\n-0.7436438875\n-0.7436438865\n0.1318259037\n0.1318259047\n3000\n";
  const std::optional<Window> w = AwaitPicture(run, deep);
  ASSERT_TRUE(w) << run.transcript();
  ASSERT_TRUE(Do(*w, Then(MoveTo(40, 30), Then({"mousedown", "1"}, Then(MoveTo(100, 90), MoveTo(201, 151))))));
  const size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, {"mouseup", "1"}));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  using D = DoubleFormat;
  const auto R = [](const char* t) { return *D::Parse(t); };
  const FrameParametersOf<D> view{320, 200, R("-0.7436438875"), R("-0.7436438865"), R("0.1318259037"),
                                  R("0.1318259047"), 3000};
  const PixelSpacingOf<D> spacing = SpacingIn<D>(view.WX, view.WY, view.Xmin, view.Xmax, view.Ymin, view.Ymax);
  const D::Real corners[] = {ColumnX0(spacing, Int16(40)), ColumnX0(spacing, Int16(201)),
                             RowY0(spacing, Int16(151)), RowY0(spacing, Int16(30))};
  const PrintedView out = LastPrintedView(run.transcript());
  ASSERT_EQ(out.answers.size(), 7u) << run.transcript();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(out.answers[2 + k], D::Text(corners[k]));
    EXPECT_TRUE(D::Same(*D::Parse(out.answers[2 + k]), corners[k])) << out.answers[2 + k];
  }
  EXPECT_GT(out.answers[2].size(), 12u);  // more digits than a single has
  const ProgramRun typed = RunProgram("connset5", Joined(out.answers), {}, {"--precision", "double"});
  const DirectoryGuard typed_dir{typed.dir};
  ASSERT_EQ(typed.status, 0) << typed.err;
  std::map<std::string, std::string> files = FilesIn(dir);
  ExpectFilesOf(files, typed, "typed run's");
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// A drag on a view already deep, the tip c = i 1e-30 wide at 192 bits, where
// the deep engine counts both views: the zoomed view's answers run typed
// with every pixel the direct loop's (FX_DEEP=direct) leave the plane files
// and the PNG, record and pixels, that the window's run left.
TEST_F(WindowZoomTest, AtDepthTheEngineDrawsTheDirectLoopsPicture) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyOptions options = WithWindow("1");
  options.args = {"--precision", "192"};
  unsetenv("FX_DEEP");
  PtyRun run("connset5", dir, options);
  const std::string tip = "160\n100\n-5e-31\n5e-31\n0.9999999999999999999999999999996875\n"
                          "1.0000000000000000000000000000003125\n5000\n";
  const std::optional<Window> w = AwaitPicture(run, tip);
  ASSERT_TRUE(w) << run.transcript();
  const auto first_view = FilesIn(dir);
  // Pixels (40, 36) to (100, 99): the filament that runs down from the tip.
  const size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(40, 36), Then({"mousedown", "1"}, Then(MoveTo(100, 99), {"mouseup", "1"})))));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  const PrintedView out = LastPrintedView(run.transcript());
  ASSERT_EQ(out.answers.size(), 7u) << run.transcript();
  EXPECT_GT(out.answers[4].size(), 30u) << "not a deep view: " << out.answers[4];
  std::map<std::string, std::string> files = FilesIn(dir);
  EXPECT_TRUE(files["connset5.png"] != first_view.at("connset5.png")) << "the zoomed view was not drawn";
  setenv("FX_DEEP", "direct", 1);
  const ProgramRun direct = RunProgram("connset5", Joined(out.answers), {}, {"--precision", "192"});
  unsetenv("FX_DEEP");
  const DirectoryGuard direct_dir{direct.dir};
  ASSERT_EQ(direct.status, 0) << direct.err;
  EXPECT_EQ(direct.out.substr(0, out.text.size()), out.text);
  ExpectFilesOf(files, direct, "direct loop's");
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// On a window that shows its screen shrunk, the pointer means the screen
// pixel under it: a 2000 x 1500 screen shown at half its size.
TEST_F(WindowZoomTest, OnAShrunkWindowThePointerMeansThePixelUnderIt) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyOptions options = WithWindow("");
  options.args = {"--screen", "2000x1500"};
  PtyRun run("connset5", dir, options);
  const std::optional<Window> w = AwaitPicture(run, "2000\n1500\n-2\n0.5\n-1.25\n1.25\n30\n");
  ASSERT_TRUE(w) << run.transcript();
  ASSERT_EQ(view_->Size(*w), (std::pair<int, int>{1000, 750}));
  // Window (101, 100) to (401, 301): pixels (202, 200) to (802, 602).
  const size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(101, 100), Then({"mousedown", "1"}, Then(MoveTo(401, 301), {"mouseup", "1"})))));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  const std::vector<std::string> answers = LastPrintedView(run.transcript()).answers;
  EXPECT_EQ(answers, (std::vector<std::string>{
                         "2000", "1500", ShortestRealText(XAt(-2, 0.5f, 2000, 202)),
                         ShortestRealText(XAt(-2, 0.5f, 2000, 802)), ShortestRealText(YAt(-1.25f, 1.25f, 1500, 602)),
                         ShortestRealText(YAt(-1.25f, 1.25f, 1500, 200)), "30"}));
  const ProgramRun typed = RunProgram("connset5", Joined(answers), {}, {"--screen", "2000x1500"});
  const DirectoryGuard typed_dir{typed.dir};
  ASSERT_EQ(typed.status, 0) << typed.err;
  EXPECT_TRUE(FilesIn(dir)["connset5.png"] == typed.File("connset5.png"));
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// A click without a drag, and a drag along one row, ask for nothing: the
// right click after them zooms out of the first view.
TEST_F(WindowZoomTest, AClickOrADragAlongARowDoesNothing) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w = AwaitPicture(run, kPicture);
  ASSERT_TRUE(w) << run.transcript();
  const size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(40, 40), {"click", "1"})));
  ASSERT_TRUE(Do(*w, Then(MoveTo(40, 40), Then({"mousedown", "1"}, Then(MoveTo(120, 40), {"mouseup", "1"})))));
  ASSERT_TRUE(Do(*w, Then(MoveTo(160, 100), {"click", "3"})));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  EXPECT_EQ(Occurrences(run.transcript().substr(from), kTitle), 1u) << run.transcript();
  EXPECT_EQ(LastPrintedView(run.transcript()).answers,
            (std::vector<std::string>{"320", "200", ShortestRealText(XAt(-2, 0.5f, 320, 160) - 2.5f),
                                      ShortestRealText(XAt(-2, 0.5f, 320, 160) + 2.5f),
                                      ShortestRealText(YAt(-1.25f, 1.25f, 200, 100) - 2.5f),
                                      ShortestRealText(YAt(-1.25f, 1.25f, 200, 100) + 2.5f), "50"}));
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
  EXPECT_EQ(Occurrences(run.transcript(), kDone), 2u);
}

// Ctrl-C while a zoomed view is drawn is the break key: "*Break*", status
// 130, the terminal as it was, and the files of the view before it.
TEST_F(WindowZoomTest, BreakWhileAZoomedViewIsDrawn) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  // Round the cusp at 0.25, quick to draw; the few pixels next to the cusp
  // are slow, and the view of them slower still.
  const std::optional<Window> w = AwaitPicture(run, "640\n400\n0.2495\n0.2505\n-0.0003125\n0.0003125\n32000\n");
  ASSERT_TRUE(w) << run.transcript();
  const auto files_before = FilesIn(dir);
  const size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(318, 198), Then({"mousedown", "1"}, Then(MoveTo(321, 201), {"mouseup", "1"})))));
  ASSERT_TRUE(run.AwaitOutput("  1/400", seconds(60), from)) << run.transcript();  // the zoomed view's first row
  run.Type("\x03");
  EXPECT_EQ(run.Finish(seconds(60)), 130) << run.transcript();
  EXPECT_EQ(Occurrences(run.transcript(), kDone), 1u) << "the zoomed view was finished before the break";
  EXPECT_NE(run.transcript().find("connset5: *Break*"), std::string::npos) << run.transcript();
  EXPECT_TRUE(SameLocalModes(run.settings(), run.initial()));
  EXPECT_EQ(FilesIn(dir), files_before);
}


// Exploring: the wheel, the way back, N and the bands at a key, the colours
// turning, the format following the depth, a view given up for the next.
class WindowExploreTest : public WindowZoomTest {
 protected:
  // Types `key` in the window and waits for the view it asks for.
  bool KeyForView(PtyRun& run, Window w, KeySym key, bool shift = false) {
    const size_t from = run.transcript().size();
    view_->Type(w, key, false, shift);
    return AwaitNextView(run, from);
  }
  // `count` notches of the wheel (button 4 away, 5 towards) at window
  // (x, y), quickly, and the view they ask for.
  bool Notches(PtyRun& run, Window w, int x, int y, int button, int count) {
    const size_t from = run.transcript().size();
    if (!Do(w, Then(MoveTo(x, y), {"click", "--repeat", std::to_string(count), "--delay", "30",
                                   std::to_string(button)}))) {
      return false;
    }
    return AwaitNextView(run, from);
  }
};

// The view the run printed last, and the files it left, are a typed run's
// of the same answers with `args`.
void ExpectTypedRun(PtyRun& run, const fs::path& dir, const std::vector<std::string>& args, const char* what) {
  const PrintedView out = LastPrintedView(run.transcript());
  ASSERT_EQ(out.answers.size(), 7u) << what << "\n" << run.transcript();
  const ProgramRun typed = RunProgram("connset5", Joined(out.answers), {}, args);
  const DirectoryGuard typed_dir{typed.dir};
  ASSERT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(typed.out.substr(0, out.text.size()), out.text) << what;
  std::map<std::string, std::string> files = FilesIn(dir);
  ExpectFilesOf(files, typed, what);
}

std::vector<std::string> AnswersOf(const FrameParameters& p) {
  std::vector<std::string> answers;
  for (const ViewAnswer& a : ViewAnswers<SingleFormat>(kMandelbrotFamily, {}, p)) answers.push_back(a.text);
  return answers;
}

const FrameParameters kPictureView{320, 200, -2, 0.5f, -1.25f, 1.25f, 50};

// A notch away from the user halves the view about the point under the
// pointer; notches in quick succession make one view (three towards: eight
// times as wide and high); each view is the typed run of its answers.
TEST_F(WindowExploreTest, EachNotchOfTheWheelZoomsByTwoAboutThePointer) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w = AwaitPicture(run, kPicture);
  ASSERT_TRUE(w) << run.transcript();
  ASSERT_TRUE(Notches(run, *w, 100, 60, 4, 1)) << run.transcript();
  const FrameParameters in = ZoomedView(kPictureView, {ZoomGesture::Kind::Wheel, {100, 60}, {100, 60}, 1});
  EXPECT_EQ(LastPrintedView(run.transcript()).answers, AnswersOf(in));
  ExpectTypedRun(run, dir, {}, "one notch in");
  size_t from = run.transcript().size();
  ASSERT_TRUE(Notches(run, *w, 200, 150, 5, 3)) << run.transcript();
  EXPECT_EQ(Occurrences(run.transcript().substr(from), kTitle), 1u) << "quick notches are one view";
  const FrameParameters out = ZoomedView(in, {ZoomGesture::Kind::Wheel, {200, 150}, {200, 150}, -3});
  EXPECT_EQ(LastPrintedView(run.transcript()).answers, AnswersOf(out));
  ExpectTypedRun(run, dir, {}, "three notches out");
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// Backspace goes back through every view, Shift+Backspace forward again;
// each comes back as the typed run shows it, its files its own byte for
// byte (the first view's answers as they were typed); at an end nothing
// moves, and the terminal says so.
TEST_F(WindowExploreTest, BackAndForwardThroughEveryView) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w = AwaitPicture(run, kPicture);
  ASSERT_TRUE(w) << run.transcript();
  // Four views: the typed one, a right click, two notches in, a drag.
  std::vector<std::map<std::string, std::string>> files{FilesIn(dir)};
  std::vector<std::vector<std::string>> answers{{"320", "200", "-2", "0.5", "-1.25", "1.25", "50"}};
  const auto drawn = [&] {
    files.push_back(FilesIn(dir));
    answers.push_back(LastPrintedView(run.transcript()).answers);
  };
  size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(160, 100), {"click", "3"})));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  drawn();
  ASSERT_TRUE(Notches(run, *w, 120, 80, 4, 2)) << run.transcript();
  drawn();
  from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(40, 30), Then({"mousedown", "1"}, Then(MoveTo(120, 90), {"mouseup", "1"})))));
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  drawn();
  for (int k = 2; k >= 0; --k) {
    ASSERT_TRUE(KeyForView(run, *w, XK_BackSpace)) << run.transcript();
    EXPECT_EQ(LastPrintedView(run.transcript()).answers, answers[k]) << "view " << k;
    EXPECT_TRUE(FilesIn(dir) == files[k]) << "view " << k << "'s files";
  }
  ExpectTypedRun(run, dir, {}, "the first view brought back");
  from = run.transcript().size();
  view_->Type(*w, XK_BackSpace, false);
  ASSERT_TRUE(run.AwaitOutput("no view before this one", seconds(10), from)) << run.transcript();
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(KeyForView(run, *w, XK_BackSpace, true)) << run.transcript();
    EXPECT_EQ(LastPrintedView(run.transcript()).answers, answers[k]) << "view " << k;
    EXPECT_TRUE(FilesIn(dir) == files[k]) << "view " << k << "'s files";
  }
  ExpectTypedRun(run, dir, {}, "the last view brought forward");
  from = run.transcript().size();
  view_->Type(*w, XK_BackSpace, false, true);
  ASSERT_TRUE(run.AwaitOutput("no view after this one", seconds(10), from)) << run.transcript();
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// + doubles N and - halves it, the view drawn again as typed with the new
// N; + past single's 32767 leaves N and says why, as - does at 1.
TEST_F(WindowExploreTest, PlusAndMinusStayWithinTheFormatsRange) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w = AwaitPicture(run, "160\n100\n-2\n0.5\n-1.25\n1.25\n20000\n");
  ASSERT_TRUE(w) << run.transcript();
  const auto before = FilesIn(dir);
  size_t from = run.transcript().size();
  view_->Type(*w, XK_plus, false);
  ASSERT_TRUE(run.AwaitOutput("N stays 20000: with --precision single it is at most 32767", seconds(10), from))
      << run.transcript();
  ASSERT_TRUE(KeyForView(run, *w, XK_minus)) << run.transcript();
  EXPECT_EQ(Occurrences(run.transcript().substr(from), kTitle), 1u);
  EXPECT_EQ(LastPrintedView(run.transcript()).answers.back(), "10000");
  EXPECT_FALSE(FilesIn(dir) == before);
  ExpectTypedRun(run, dir, {}, "N halved");
  ASSERT_TRUE(KeyForView(run, *w, XK_plus)) << run.transcript();
  EXPECT_EQ(LastPrintedView(run.transcript()).answers.back(), "20000");
  EXPECT_TRUE(FilesIn(dir) == before);
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();

  PtyRun one("connset5", dir, WithWindow());
  const std::optional<Window> w1 = AwaitPicture(one, "160\n100\n-2\n0.5\n-1.25\n1.25\n3\n");
  ASSERT_TRUE(w1) << one.transcript();
  ASSERT_TRUE(KeyForView(one, *w1, XK_minus)) << one.transcript();
  EXPECT_EQ(LastPrintedView(one.transcript()).answers.back(), "1");
  from = one.transcript().size();
  view_->Type(*w1, XK_minus, false);
  ASSERT_TRUE(one.AwaitOutput("N stays 1: it is at least 1", seconds(10), from)) << one.transcript();
  EXPECT_EQ(one.TypeUntilEnd("x", seconds(10)), 0) << one.transcript();
}

// ] doubles K and [ halves it: the option is printed before the view, in
// its own words, and the view's files are the typed run's with it (the
// PNG's record among them); [ at 1 leaves it and says why.
TEST_F(WindowExploreTest, BandsBothWays) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w = AwaitPicture(run, kPicture);
  ASSERT_TRUE(w) << run.transcript();
  const auto plain = FilesIn(dir);
  size_t from = run.transcript().size();
  ASSERT_TRUE(KeyForView(run, *w, XK_bracketright)) << run.transcript();
  EXPECT_EQ(run.transcript().substr(from).rfind("--bands 2\r\n" + kTitle, 0), 0u) << run.transcript().substr(from);
  ExpectTypedRun(run, dir, {"--bands", "2"}, "bands of 2");
  ASSERT_TRUE(KeyForView(run, *w, XK_bracketright)) << run.transcript();
  ExpectTypedRun(run, dir, {"--bands", "4"}, "bands of 4");
  ASSERT_TRUE(KeyForView(run, *w, XK_bracketleft)) << run.transcript();
  from = run.transcript().size();
  ASSERT_TRUE(KeyForView(run, *w, XK_bracketleft)) << run.transcript();
  EXPECT_EQ(run.transcript().substr(from).rfind("--bands 1\r\n" + kTitle, 0), 0u) << run.transcript().substr(from);
  EXPECT_TRUE(FilesIn(dir) == plain);
  from = run.transcript().size();
  view_->Type(*w, XK_bracketleft, false);
  ASSERT_TRUE(run.AwaitOutput("--bands stays 1: K is at least 1", seconds(10), from)) << run.transcript();
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// c turns colours 1 to 14 through the palette in the window: captures a
// moment apart differ while the files stay; c again stops it, and the
// window shows the plane files again.
TEST_F(WindowExploreTest, CyclingTurnsTheWindowAndNotTheFiles) {
  if (!OnPath("import")) GTEST_SKIP() << "ImageMagick's import is not installed (Debian: imagemagick)";
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w = AwaitPicture(run, kPicture);
  ASSERT_TRUE(w) << run.transcript();
  const auto files = FilesIn(dir);
  const std::string unturned = PlanesThroughPalette(dir, kStandardPalette, 1);
  view_->Type(*w, XK_c, false);
  std::set<std::string> shots;
  for (int k = 0; k < 6; ++k) {
    shots.insert(Screenshot(server_.display(), *w));
    std::this_thread::sleep_for(milliseconds(250));
  }
  EXPECT_GE(shots.size(), 3u) << "the colours did not turn";
  EXPECT_TRUE(FilesIn(dir) == files);
  view_->Type(*w, XK_c, false);
  std::string shot;
  const auto end = Clock::now() + seconds(5);
  do {
    shot = Screenshot(server_.display(), *w);
  } while (shot != unturned && Clock::now() < end);
  EXPECT_TRUE(shot == unturned) << FirstDifference(shot, unturned, 640);
  EXPECT_TRUE(FilesIn(dir) == files);
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// Zooming on, the view goes from single to double, to extended and to
// exact (connset5 takes it) as each format's pixels run together; the option is
// printed before the first view in each, and that view is the typed run's
// with it.
TEST_F(WindowExploreTest, TheFormatFollowsTheDepth) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w =
      AwaitPicture(run, "160\n100\n-0.74366\n-0.74364\n0.131817\n0.131829\n400\n");
  ASSERT_TRUE(w) << run.transcript();
  const std::vector<std::pair<std::string, std::vector<std::string>>> steps = {
      {"--precision double", {"--precision", "double"}},
      {"--precision extended", {"--precision", "extended"}},
      {"--precision exact", {"--precision", "exact"}}};
  int notches = 1;
  for (const auto& [line, args] : steps) {
    bool reached = false;
    for (int view = 0; view < 6 && !reached; ++view) {
      const size_t from = run.transcript().size();
      ASSERT_TRUE(Notches(run, *w, 80, 50, 4, notches)) << run.transcript();
      reached = run.transcript().find(line + "\r\n" + kTitle, from) != std::string::npos;
    }
    ASSERT_TRUE(reached) << line << " never came:\n" << run.transcript();
    ExpectTypedRun(run, dir, args, line.c_str());
    const ProgramRun replayed = RunProgram("replay", "", {}, {(dir / "connset5.png").string()});
    const DirectoryGuard replayed_dir{replayed.dir};
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_TRUE(replayed.File("connset5.png") == FilesIn(dir)["connset5.png"]) << line;
    notches = 10;
  }
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

// A request for another view gives up the one being drawn, as the break
// key gives up a row, and the run goes on: a slow view given up for a
// notch of the wheel, the view that asked for given up for Backspace, and
// the first view back at once with its files.
TEST_F(WindowExploreTest, AViewBeingDrawnIsGivenUpForTheNext) {
  const fs::path dir = FreshDirectory();
  const DirectoryGuard guard{dir};
  PtyRun run("connset5", dir, WithWindow());
  const std::optional<Window> w = AwaitPicture(run, "640\n400\n0.2495\n0.2505\n-0.0003125\n0.0003125\n32000\n");
  ASSERT_TRUE(w) << run.transcript();
  const auto first = FilesIn(dir);
  size_t from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(318, 198), Then({"mousedown", "1"}, Then(MoveTo(321, 201), {"mouseup", "1"})))));
  ASSERT_TRUE(run.AwaitOutput("  1/400", seconds(60), from)) << run.transcript();
  from = run.transcript().size();
  ASSERT_TRUE(Do(*w, Then(MoveTo(320, 200), {"click", "5"})));
  ASSERT_TRUE(run.AwaitOutput(" - given up.", seconds(30), from)) << run.transcript();
  ASSERT_TRUE(run.AwaitOutput("  1/400", seconds(60), from)) << run.transcript();
  from = run.transcript().size();
  view_->Type(*w, XK_BackSpace, false);
  ASSERT_TRUE(run.AwaitOutput(" - given up.", seconds(30), from)) << run.transcript();
  ASSERT_TRUE(AwaitNextView(run, from)) << run.transcript();
  EXPECT_EQ(LastPrintedView(run.transcript()).answers,
            (std::vector<std::string>{"640", "400", "0.2495", "0.2505", "-0.0003125", "0.0003125", "32000"}));
  EXPECT_TRUE(FilesIn(dir) == first);
  EXPECT_EQ(Occurrences(run.transcript(), kDone), 2u) << run.transcript();
  EXPECT_EQ(run.TypeUntilEnd("x", seconds(10)), 0) << run.transcript();
}

#endif

}  // namespace
}  // namespace fx::testing
