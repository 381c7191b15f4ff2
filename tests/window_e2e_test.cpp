// The graphics screen as a window. The programs run at a pseudo-terminal, as
// a user runs them, with an X server of their own (Xvfb); the tests look at
// the windows through that server: found by title, photographed with
// ImageMagick's import, closed and typed into as a window manager and a user
// would. FX_WINDOW_SCALE=1 makes the window show the screen pixel for pixel.
// Where Xvfb or import is missing the tests that need them say so and skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/graphics_screen.hpp"
#include "common/png_file.hpp"
#include "tests/program_run.hpp"

#ifdef FX_WINDOW_TESTS
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

namespace fx::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A run's directory, inside one of its own for what the test keeps beside
// it; both go when the test is done.
struct Scratch {
  Scratch() : root(FreshDirectory()), run(root / "run") { fs::create_directory(run); }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path root, run;
};

// Every file a run left: its name, size and a digest of its bytes.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string bytes = ReadWhole(entry.path());
    std::ostringstream line;
    line << entry.path().filename().string() << " " << bytes.size() << " " << std::hex
         << std::hash<std::string>{}(bytes);
    files.push_back(line.str());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct TerminalOptions {
  std::optional<std::string> display;  // DISPLAY; unset when empty
  std::string scale;                   // FX_WINDOW_SCALE; unset when empty
  bool output_to_file = false;         // standard output to a file, not the terminal
  std::vector<std::string> args = {};  // the program's arguments
};

// A program run at a pseudo-terminal of its own. The terminal does not echo,
// so that the transcript holds only what the program wrote.
class TerminalRun {
 public:
  TerminalRun(const std::string& program, const fs::path& dir, const TerminalOptions& options)
      : output_file_(dir / "../terminal-out") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    termios settings{};
    tcgetattr(slave_, &settings);
    settings.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(slave_, TCSANOW, &settings);
    initial_ = settings;
    const std::string path = ProgramPath(program).string();
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      if (login_tty(slave_) != 0) _exit(126);
      if (chdir(dir.c_str()) != 0) _exit(127);
      if (options.output_to_file) {
        const int out = open(output_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
      }
      unsetenv("WAYLAND_DISPLAY");
      if (options.display) {
        setenv("DISPLAY", options.display->c_str(), 1);
      } else {
        unsetenv("DISPLAY");
      }
      if (!options.scale.empty()) {
        setenv("FX_WINDOW_SCALE", options.scale.c_str(), 1);
      } else {
        unsetenv("FX_WINDOW_SCALE");
      }
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~TerminalRun() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  void Type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      ADD_FAILURE() << "typing failed";
    }
  }

  // Until the terminal is in key mode: the program waits for its last key,
  // and has thrown away the keys typed ahead (a moment later).
  bool AwaitKeyWait(milliseconds timeout) {
    const bool waiting = Await(timeout, [&] {
      termios now{};
      return tcgetattr(slave_, &now) == 0 && !(now.c_lflag & ICANON);
    });
    if (waiting) Drain(100);
    return waiting;
  }

  // The exit status; -1 when it did not end in time (it is then killed).
  int Finish(milliseconds timeout) {
    if (!Await(timeout, [&] { return Exited(); })) return -1;
    Drain(50);
    return *status_;
  }

  bool Exited() {
    if (status_) return true;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
  }

  const std::string& transcript() {
    Drain(0);
    return out_;
  }
  std::string output_file() const { return ReadWhole(output_file_); }
  // The terminal's settings now, and before the program started.
  termios settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  const termios& initial() const { return initial_; }
  pid_t pid() const { return pid_; }

 private:
  bool Await(milliseconds timeout, const std::function<bool()>& done) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      if (done()) return true;
      Drain(20);
    }
    return done();
  }
  void Drain(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char chunk[4096];
    for (ssize_t n; (n = read(master_, chunk, sizeof chunk)) > 0;) out_.append(chunk, static_cast<size_t>(n));
  }

  fs::path output_file_;
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  termios initial_{};
  std::string out_;
};

const std::string kPicture = "320\n200\n-2\n0.5\n-1.25\n1.25\n50\n";

// A run with no display, or with one that cannot be opened, is the headless
// run: the same transcript, the same files.
TEST(HeadlessTest, NoDisplayOrAnUnusableOneRunsHeadless) {
  std::vector<std::string> transcripts;
  std::vector<std::vector<std::string>> files;
  for (const std::optional<std::string>& display :
       {std::optional<std::string>(), std::optional<std::string>(":4217")}) {
    const Scratch scratch;
    const fs::path& dir = scratch.run;
    TerminalRun run("connset5", dir, {display, "1"});
    run.Type(kPicture);
    ASSERT_TRUE(run.AwaitKeyWait(seconds(60))) << run.transcript();
    run.Type("x");
    ASSERT_EQ(run.Finish(seconds(10)), 0) << run.transcript();
    transcripts.push_back(run.transcript());
    files.push_back(FilesIn(dir));
  }
  EXPECT_NE(transcripts[0].find("200/200 - done."), std::string::npos) << transcripts[0];
  EXPECT_EQ(transcripts[1], transcripts[0]);
  EXPECT_EQ(files[1], files[0]);
  EXPECT_EQ(files[0].front().rfind("b. 32007 ", 0), 0u);
}

#ifndef FX_WINDOW_TESTS

TEST(WindowTest, WindowTests) {
  GTEST_SKIP() << "this build has no window (configured with FX_WINDOW=OFF, or without SDL2 or X11)";
}

#else

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool SameLocalModes(const termios& a, const termios& b) { return a.c_lflag == b.c_lflag; }

// A slow picture: points at the cusp of the set, where orbits creep.
const std::string kSlowPicture = "640\n400\n0.2499999\n0.2500003\n-0.0000002\n0.0000002\n32000\n";

// An X server of the test's own, on a display number it picks.
class XServer {
 public:
  XServer() {
    if (!OnPath("Xvfb")) {
      failure_ = "Xvfb is not installed (Debian: xvfb)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      failure_ = "no pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 15000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
      failure_ = "Xvfb did not start";
      return;
    }
    display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  const std::string& failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string display_, failure_;
};

// The server as the tests see it: its windows, their titles and sizes, and
// the events a window manager and a user would send them.
class XView {
 public:
  explicit XView(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    XSetErrorHandler(IgnoreError);  // a window may go between listing and asking
  }
  ~XView() {
    if (x_ != nullptr) XCloseDisplay(x_);
  }
  XView(const XView&) = delete;
  XView& operator=(const XView&) = delete;
  bool open() const { return x_ != nullptr; }

  std::string Title(Window w) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(x_, w, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
  }

  // A shown top-level window whose title begins with `prefix`.
  std::optional<Window> Find(const std::string& prefix) {
    Window root = DefaultRootWindow(x_), parent, *children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(x_, root, &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable &&
            Title(children[i]).rfind(prefix, 0) == 0) {
          found = children[i];
        }
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  std::optional<Window> Await(const std::string& prefix, milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
      if (auto w = Find(prefix)) return w;
      if (Clock::now() >= end) return std::nullopt;
      std::this_thread::sleep_for(milliseconds(20));
    }
  }

  std::pair<int, int> Size(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(x_, w, &a);
    return {a.width, a.height};
  }

  // What a window manager sends when the user closes the window.
  void Close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &e);
    XFlush(x_);
  }

  // A key typed in the window, with Ctrl held or not.
  void Type(Window w, KeySym key, bool control) {
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    const unsigned held = control ? ControlMask : 0;
    if (control) Key(w, XK_Control_L, 0, KeyPress);
    Key(w, key, held, KeyPress);
    Key(w, key, held, KeyRelease);
    if (control) Key(w, XK_Control_L, held, KeyRelease);
    XFlush(x_);
  }

 private:
  void Key(Window w, KeySym key, unsigned state, int type) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = x_;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(x_);
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.state = state;
    e.xkey.keycode = XKeysymToKeycode(x_, key);
    XSendEvent(x_, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
  }

  static int IgnoreError(::Display*, XErrorEvent*) { return 0; }

  ::Display* x_;
};

// The window's pixels as import sees them, 8-bit RGB; empty when it failed.
std::string Screenshot(const std::string& display, Window w, const fs::path& file) {
  std::ostringstream command;
  command << "timeout 20 import -display " << display << " -window 0x" << std::hex << w
          << " -depth 8 rgb:" << file.string() << " 2>/dev/null";
  if (std::system(command.str().c_str()) != 0) return "";
  return ReadWhole(file);
}

// What the plane files hold, through `palette`, at `scale`: 8-bit RGB.
std::string PlanesThroughPalette(const fs::path& dir, const std::array<int, 16>& palette, int scale) {
  std::array<std::string, 4> planes;
  const char* names[] = {"b.", "r.", "g.", "e."};
  for (int p = 0; p < 4; ++p) planes[p] = ReadWhole(dir / names[p]).substr(7);
  std::string rgb;
  for (int y = 0; y < kScreenHeight * scale; ++y) {
    for (int x = 0; x < kScreenWidth * scale; ++x) {
      const int index = (y / scale) * 80 + (x / scale) / 8, bit = 7 - (x / scale) % 8;
      int colour = 0;
      for (int p = 0; p < 4; ++p) colour |= ((static_cast<uint8_t>(planes[p][index]) >> bit) & 1) << p;
      const Rgb c = PaletteCodeToRgb(palette[colour]);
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
  TerminalOptions WithWindow(const std::string& scale = "1") { return {server_.display(), scale}; }

  XServer server_;
  std::unique_ptr<XView> view_;
};

std::array<int, 16> GreyPalette() {
  std::array<int, 16> p = kStandardPalette;
  for (int i = 1; i <= 15; ++i) p[i] = i * 273;
  return p;
}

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
  const Scratch scratch;
  const fs::path& dir = scratch.run;
  if (c.hill) WriteHill(dir);
  TerminalRun run(c.program, dir, WithWindow(c.scale));
  run.Type(c.answers);
  ASSERT_TRUE(run.AwaitKeyWait(seconds(120))) << run.transcript();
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
    shot = Screenshot(server_.display(), *w, dir.parent_path() / "shot.rgb");
  } while (shot != expected && Clock::now() < end);
  EXPECT_TRUE(shot == expected) << "the window differs from the plane files: "
                                << FirstDifference(shot, expected, width);
  EXPECT_EQ(view_->Title(*w), c.title);

  run.Type("x");
  EXPECT_EQ(run.Finish(seconds(10)), 0) << run.transcript();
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
  const Scratch scratch;
  const fs::path& dir = scratch.run;
  TerminalRun run("connset5", dir, WithWindow());
  run.Type(c.at_the_end ? kPicture : kSlowPicture);
  if (c.at_the_end) {
    ASSERT_TRUE(run.AwaitKeyWait(seconds(60))) << run.transcript();
  }
  const std::optional<Window> w = view_->Await("connset5", seconds(20));
  ASSERT_TRUE(w) << run.transcript();
  const auto files_before = FilesIn(dir);
  if (c.control_c) {
    view_->Type(*w, XK_c, true);
  } else {
    view_->Close(*w);
  }
  EXPECT_EQ(run.Finish(seconds(60)), 130) << run.transcript();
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
  const Scratch scratch;
  const fs::path& dir = scratch.run;
  TerminalOptions options = WithWindow("");
  options.args = {"--screen", "2000x1500"};
  TerminalRun run("connset5", dir, options);
  run.Type("1990\n1490\n-2\n0.5\n-1.25\n1.25\n30\n");
  ASSERT_TRUE(run.AwaitKeyWait(seconds(120))) << run.transcript();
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
    shot = Screenshot(server_.display(), *w, dir.parent_path() / "shot.rgb");
  } while (shot != expected && Clock::now() < end);
  EXPECT_TRUE(shot == expected) << "the window differs from the picture: "
                                << FirstDifference(shot, expected, width);
  run.Type("x");
  EXPECT_EQ(run.Finish(seconds(10)), 0) << run.transcript();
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
  const Scratch scratch;
  TerminalOptions options = WithWindow("");
  options.args = {"--screen", "16384x16384"};
  TerminalRun run("connset5", scratch.run, options);
  run.Type("64\n40\n-2\n0.5\n-1.25\n1.25\n30\n");
  ASSERT_TRUE(run.AwaitKeyWait(seconds(120))) << run.transcript();
  ASSERT_TRUE(view_->Await("connset5", seconds(5)));
  std::this_thread::sleep_for(milliseconds(500));  // the last refreshes
  const double before = ProcessorSeconds(run.pid());
  std::this_thread::sleep_for(seconds(2));
  EXPECT_LT(ProcessorSeconds(run.pid()) - before, 0.2) << "seconds of processor time in 2 s at rest";
  run.Type("x");
  EXPECT_EQ(run.Finish(seconds(30)), 0) << run.transcript();
}

// A key typed in the window ends the wait for the last key as one typed at
// the terminal does.
TEST_F(WindowTest, AKeyInTheWindowEndsTheWait) {
  const Scratch scratch;
  const fs::path& dir = scratch.run;
  TerminalRun run("connset5", dir, WithWindow());
  run.Type(kPicture);
  ASSERT_TRUE(run.AwaitKeyWait(seconds(60))) << run.transcript();
  const std::optional<Window> w = view_->Await("connset5", seconds(5));
  ASSERT_TRUE(w);
  view_->Type(*w, XK_space, false);
  EXPECT_EQ(run.Finish(seconds(10)), 0) << run.transcript();
  EXPECT_TRUE(SameLocalModes(run.settings(), run.initial()));
}

// The window changes nothing that the program asks, writes or saves; and
// with standard output not a terminal no window is opened at all.
TEST_F(WindowTest, ChangesNothingTheProgramWrites) {
  std::vector<std::string> transcripts;
  std::vector<std::vector<std::string>> files;
  for (const bool window : {false, true}) {
    const Scratch scratch;
    const fs::path& dir = scratch.run;
    TerminalRun run("connset5", dir, window ? WithWindow() : TerminalOptions{std::nullopt, "1"});
    run.Type(kPicture);
    ASSERT_TRUE(run.AwaitKeyWait(seconds(60))) << run.transcript();
    EXPECT_EQ(view_->Await("connset5", seconds(window ? 5 : 0)).has_value(), window);
    run.Type("x");
    ASSERT_EQ(run.Finish(seconds(10)), 0) << run.transcript();
    transcripts.push_back(run.transcript());
    files.push_back(FilesIn(dir));
  }
  EXPECT_EQ(transcripts[1], transcripts[0]);
  EXPECT_EQ(files[1], files[0]);

  const Scratch scratch;
  const fs::path& dir = scratch.run;
  TerminalOptions to_file = WithWindow();
  to_file.output_to_file = true;
  TerminalRun run("connset5", dir, to_file);
  run.Type(kPicture);
  ASSERT_TRUE(run.AwaitKeyWait(seconds(60))) << run.output_file();
  EXPECT_FALSE(view_->Await("connset5", milliseconds(500))) << "a window with output to a file";
  run.Type("x");
  EXPECT_EQ(run.Finish(seconds(10)), 0);
  EXPECT_NE(run.output_file().find("200/200 - done."), std::string::npos);
  EXPECT_EQ(FilesIn(dir), files[0]);
}

#endif

}  // namespace
}  // namespace fx::testing
