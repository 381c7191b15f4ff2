// The break key (Ctrl-C at the terminal) at a prompt, in the pixel loop and
// while the program waits for its last key: "*Break*" on standard error,
// exit status 130, the terminal as it was, and no file left half-written
// (the files of an earlier run stay as they were when the picture was not
// finished).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "machine/plane_file.hpp"
#include "tests/child_run.hpp"
#include "tests/pty_run.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;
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

}  // namespace
}  // namespace fx
