// The break key (Ctrl-C at the terminal) at a prompt, in the pixel loop,
// while the deep engine counts a view, and while the program waits for its
// last key: "*Break*" on standard error, exit status 130, the terminal as it
// was, and no file left half-written (the files of an earlier run stay as
// they were when the picture was not finished).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "machine/plane_file.hpp"
#include "tests/child_run.hpp"
#include "tests/pty_run.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::DirectoryGuard;
using testing::FilesIn;
using testing::FreshDirectory;
using testing::PtyRun;

// Points at the cusp of the Mandelbrot set, where orbits creep: seconds of
// work even on many cores, in short rows, so that the first row is shown
// soon and many are still to come.
const std::string kSlowPicture = "160\n999\n0.2499999\n0.2500003\n-0.0000002\n0.0000002\n32000\n";
const std::string kQuickPicture = "64\n40\n-2\n0.5\n-1.25\n1.25\n20\n";
// The same points in rows of 32767, clipped to the screen: one row is many
// seconds of work on a core, so a break seen only between rows shows as a
// run that outlasts the wait below.
const std::string kWideRows = "32767\n400\n0.2499999\n0.2500003\n-0.0000002\n0.0000002\n32000\n";
// The terminal cleared for the picture: the drawing begins.
const std::string kDrawingBegins = "\x1b[2J";

void PutEarlierFiles(const fs::path& dir) {
  for (const PlaneFileInfo& info : kPlaneFiles) {
    std::ofstream(dir / info.name, std::ios::binary) << "earlier " << info.name;
  }
  std::ofstream(dir / "connset5.png", std::ios::binary) << "earlier picture";
  std::ofstream(dir / "map.dat", std::ios::binary) << " 2 \r\n 2 \r\n";
}

TEST(BreakKey, StopsTheRunRestoresTheTerminalAndLosesNoFile) {
  struct Case {
    const char* what;
    const char* program;
    std::string answers;     // typed first
    std::string await;       // then, once the terminal shows this, Ctrl-C
    bool files_done = false; // the picture was finished and saved before the key
    std::string after = "";  // `await` is looked for after this text
  };
  const Case cases[] = {
      {"at the first prompt", "connset5", "", "WX = "},
      {"at a later prompt", "connset5", "64\n40\n", "Xmin = "},
      {"at relief's file-name prompt", "relief", "", "(map.dat) = "},
      {"in the pixel loop", "connset5", kSlowPicture, "  1/999"},
      {"inside the first rows", "connset5", kWideRows, kDrawingBegins, false, "N = "},
      {"while waiting for the last key", "connset5", kQuickPicture, " - done.", true},
  };
  for (const Case& c : cases) {
    const fs::path dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    PutEarlierFiles(dir);
    const auto before = FilesIn(dir);

    PtyRun run(c.program, dir);
    run.Type(c.answers);
    size_t from = 0;
    if (!c.after.empty()) {
      ASSERT_TRUE(run.AwaitOutput(c.after, seconds(60))) << c.what << ":\n" << run.transcript();
      from = run.transcript().find(c.after);
    }
    ASSERT_TRUE(run.AwaitOutput(c.await, seconds(60), from)) << c.what << ":\n" << run.transcript();
    if (c.files_done) {
      ASSERT_TRUE(run.AwaitKeyMode(seconds(20))) << c.what << ": no wait for a key";
    }
    run.Type("\x03");  // Ctrl-C: the terminal sends the program SIGINT
    // The key is seen within a pixel's work wherever the run is.
    const std::optional<int> status = run.Finish(seconds(10));
    ASSERT_TRUE(status.has_value()) << c.what << ": still running after the break key";
    EXPECT_EQ(*status, 130) << c.what;
    EXPECT_EQ(run.err(), std::string(c.program) + ": *Break*\n") << c.what;

    const termios now = run.settings();
    EXPECT_EQ(now.c_lflag, run.initial().c_lflag) << c.what;
    EXPECT_TRUE((now.c_lflag & ICANON) && (now.c_lflag & ECHO)) << c.what;

    const auto after = FilesIn(dir);
    for (const auto& [name, bytes] : after) {
      EXPECT_TRUE(before.count(name)) << c.what << ": a new file " << name;
    }
    for (const auto& [name, bytes] : before) {
      ASSERT_TRUE(after.count(name)) << c.what << ": " << name << " is gone";
      const bool saved = c.files_done && name != "map.dat";
      if (saved) {
        EXPECT_NE(after.at(name), bytes) << c.what << ": " << name;
      } else {
        EXPECT_EQ(after.at(name), bytes) << c.what << ": " << name << " changed";
      }
    }
    if (c.files_done) {
      EXPECT_EQ(after.at("b.").size(), 32007u) << c.what;
    }
  }
}

// The seahorse valley 1e-20 wide at 128 bits, N = 20000, on a screen of
// 2000 x 2000: the deep engine counts the whole view before the first row,
// some fifteen seconds on fifteen cores, far longer than the wait below.
const std::string kDeepPicture =
    "2000\n2000\n-0.743643887037158704757191506114774\n-0.743643887037158704747191506114774\n"
    "0.131825904205311970490007056385139\n0.131825904205311970500007056385139\n20000\n";
const std::string kDeepRowCounter = "/%2000";  // the counter's field is too narrow for 2000

// The key pressed while the engine counts the view stops the picture as
// the direct walk stops it (FX_DEEP=direct): the engine gives up at once,
// and the walk that takes its place meets the key before its first row, so
// that no row's counter is shown.
TEST(BreakKey, StopsADeepViewWhileTheEngineCountsIt) {
  for (const bool engine : {true, false}) {
    const char* what = engine ? "the engine" : "the direct walk";
    const fs::path dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    PutEarlierFiles(dir);
    const auto before = FilesIn(dir);

    testing::PtyOptions options;
    options.args = {"--screen", "2000x2000", "--precision", "128"};
    if (!engine) setenv("FX_DEEP", "direct", 1);
    PtyRun run("connset5", dir, options);
    unsetenv("FX_DEEP");
    run.Type(kDeepPicture);
    ASSERT_TRUE(run.AwaitOutput("N = ", seconds(60))) << what << ":\n" << run.transcript();
    const size_t asked = run.transcript().find("N = ");
    ASSERT_TRUE(run.AwaitOutput(kDrawingBegins, seconds(60), asked)) << what << ":\n" << run.transcript();
    const size_t begins = run.transcript().find(kDrawingBegins, asked);
    std::this_thread::sleep_for(milliseconds(500));  // well inside the count
    if (engine) {
      ASSERT_EQ(run.transcript().find(kDeepRowCounter, begins), std::string::npos)
          << "the engine finished before the key";
    }
    run.Type("\x03");
    const std::optional<int> status = run.Finish(seconds(10));
    ASSERT_TRUE(status.has_value()) << what << ": still running after the break key";
    EXPECT_EQ(*status, 130) << what;
    EXPECT_EQ(run.err(), "connset5: *Break*\n") << what;
    const termios now = run.settings();
    EXPECT_EQ(now.c_lflag, run.initial().c_lflag) << what;
    EXPECT_TRUE((now.c_lflag & ICANON) && (now.c_lflag & ECHO)) << what;
    EXPECT_TRUE(FilesIn(dir) == before) << what << ": a file changed";
    if (engine) {
      EXPECT_EQ(run.transcript().find(kDeepRowCounter, begins), std::string::npos) << run.transcript();
    }
  }
}

// A pixel that does not escape and repeats late or never (c = 1/4 in the
// last row, whose orbit creeps towards 1/2) at N = 2147483646,
// and a reference orbit of 150000 points at 65536 bits (half a minute's
// work): the key acts at once in each, not after the pixel or the
// reference.
TEST(BreakKey, ActsInsideALongPixelAndWhileTheReferenceIsMade) {
  struct Case {
    const char* what;
    const char* precision;
    std::string answers;
  };
  const std::string long_pixel = "2\n2\n0.25\n0.2500001\n0\n0.0000001\n2147483646\n";
  const Case cases[] = {
      {"a long pixel in double", "double", long_pixel},
      {"a long pixel in extended", "extended", long_pixel},
      {"a long pixel at 64 bits", "64", long_pixel},
      {"the reference at 65536 bits", "65536",
       "8\n8\n-0.743643887037158704757191506114774\n-0.743643887037158704747191506114774\n"
       "0.131825904205311970490007056385139\n0.131825904205311970496257056385139\n150000\n"},
  };
  for (const Case& c : cases) {
    const fs::path dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    testing::PtyOptions options;
    options.args = {"--precision", c.precision};
    PtyRun run("connset5", dir, options);
    run.Type(c.answers);
    ASSERT_TRUE(run.AwaitOutput("N = ", seconds(60))) << c.what << ":\n" << run.transcript();
    const size_t asked = run.transcript().find("N = ");
    ASSERT_TRUE(run.AwaitOutput(kDrawingBegins, seconds(60), asked)) << c.what << ":\n" << run.transcript();
    std::this_thread::sleep_for(milliseconds(300));  // well inside the pixel or the reference
    const auto pressed = std::chrono::steady_clock::now();
    run.Type("\x03");
    // Seconds of work were left at the press (the pixel alone takes two
    // in double and minutes in the others, the reference some thirty);
    // the key acts within a fraction of one, a sanitizer's slower build
    // included.
    const std::optional<int> status = run.Finish(seconds(30));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    ASSERT_TRUE(status.has_value()) << c.what << ": still running after the break key";
    EXPECT_EQ(*status, 130) << c.what;
    EXPECT_EQ(run.err(), "connset5: *Break*\n") << c.what;
    EXPECT_LT(took, 1.0) << c.what;
    std::printf("  %-30s the key acted after %.3f s\n", c.what, took);
  }
}

}  // namespace
}  // namespace fx
