// The signals that end a run from outside (SIGTERM, SIGHUP, SIGQUIT): the
// program puts the terminal back as it was and leaves no temporary file, then
// ends by that signal, without a core file; replay passes them on to the
// program it runs, waits for it, and says how it ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/picture_text.hpp"
#include "host/png_file.hpp"
#include "machine/graphics_screen.hpp"
#include "tests/program_run.hpp"
#include "tests/pty_run.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::PtyOptions;
using testing::PtyRun;

const std::string kQuickPicture = "64\n40\n-2\n0.5\n-1.25\n1.25\n20\n";
// Points at the cusp of the Mandelbrot set: seconds of work, in short rows.
const std::vector<std::string> kSlowAnswers = {"160", "999", "0.2499999", "0.2500003",
                                               "-0.0000002", "0.0000002", "32000"};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// While alive, core files may be written (where the system's limit allows),
// so that a SIGQUIT ended by its default action would leave one to see.
struct CoreFilesAllowed {
  rlimit before{};
  CoreFilesAllowed() {
    getrlimit(RLIMIT_CORE, &before);
    const rlimit allowed{before.rlim_max, before.rlim_max};
    setrlimit(RLIMIT_CORE, &allowed);
  }
  ~CoreFilesAllowed() { setrlimit(RLIMIT_CORE, &before); }
};

std::vector<std::string> TemporaryFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".tmp-", 0) == 0) names.push_back(name);
  }
  return names;
}

TEST(EndSignals, AtTheTerminalPutItBackAndEndByTheSignal) {
  const CoreFilesAllowed cores;
  struct Case {
    int signal;
    std::string answers;  // typed
    std::string await;    // then, once the terminal shows this, the signal
    bool key_wait;        // the program is waiting for its last key
  };
  const Case cases[] = {
      {SIGTERM, kQuickPicture, " - done.", true},
      {SIGHUP, kQuickPicture, " - done.", true},
      {SIGQUIT, kQuickPicture, " - done.", true},
      {SIGTERM, "64\n", "WY = ", false},
      {SIGQUIT, AnswersText(kSlowAnswers), "  1/999", false},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(strsignal(c.signal)) + " after \"" + c.await + "\"";
    const fs::path dir = testing::FreshDirectory();
    const testing::DirectoryGuard guard{dir};
    PtyRun run("connset5", dir);
    run.Type(c.answers);
    ASSERT_TRUE(run.AwaitOutput(c.await, seconds(60))) << what << ":\n" << run.transcript();
    if (c.key_wait) {
      ASSERT_TRUE(run.AwaitKeyMode(seconds(20))) << what << ": no wait for a key";
    }
    kill(run.pid(), c.signal);
    const std::optional<int> status = run.Finish(seconds(10));
    ASSERT_TRUE(status.has_value()) << what << ": still running";
    EXPECT_EQ(*status, 128 + c.signal) << what;
    EXPECT_FALSE(run.core_dumped()) << what;
    EXPECT_TRUE(SameSettings(run.settings(), run.initial())) << what << ": the terminal is not as it was";
    EXPECT_EQ(run.err(), "") << what;
    EXPECT_TRUE(TemporaryFiles(dir).empty()) << what;
    EXPECT_FALSE(fs::exists(dir / "core")) << what;
  }
}

// A program started with SIGHUP ignored (under nohup) keeps ignoring it.
TEST(EndSignals, OneIgnoredOnEntryStaysIgnored) {
  const fs::path dir = testing::FreshDirectory();
  const testing::DirectoryGuard guard{dir};
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &before);
  PtyRun run("connset5", dir);
  sigaction(SIGHUP, &before, nullptr);
  run.Type(kQuickPicture);
  ASSERT_TRUE(run.AwaitKeyMode(seconds(60))) << run.transcript();
  kill(run.pid(), SIGHUP);
  run.AwaitOutput("nothing the program shows", milliseconds(300));  // time for the signal to act
  EXPECT_EQ(run.TypeUntilEnd(" ", seconds(10)), 0) << "ended by an ignored SIGHUP";
}

// A picture on a large screen takes a quarter of a second to save: the
// signal comes while its temporary file is there. That file is gone after,
// and the picture is the earlier one, or the new one whole when the signal
// came just after it was renamed into place.
TEST(EndSignals, DuringASaveLeaveNoTemporaryFile) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    const std::string what = strsignal(sig);
    const fs::path dir = testing::FreshDirectory();
    const testing::DirectoryGuard guard{dir};
    std::ofstream(dir / "connset5.png", std::ios::binary) << "the earlier picture";
    PtyOptions large;
    large.args = {"--screen", "8192x8192"};
    PtyRun run("connset5", dir, large);
    run.Type("8192\n8192\n-2\n0.5\n-1.25\n1.25\n30\n");
    bool seen = false;
    for (const auto end = std::chrono::steady_clock::now() + seconds(120);
         !seen && std::chrono::steady_clock::now() < end;) {
      seen = !TemporaryFiles(dir).empty();
      if (!seen) {
        run.transcript();  // keeps the terminal from filling up
        std::this_thread::sleep_for(milliseconds(1));
      }
    }
    ASSERT_TRUE(seen) << what << ": no temporary file seen:\n" << run.transcript();
    kill(run.pid(), sig);
    const std::optional<int> status = run.Finish(seconds(10));
    ASSERT_TRUE(status.has_value()) << what << ": still running";
    EXPECT_EQ(*status, 128 + sig) << what;
    EXPECT_TRUE(TemporaryFiles(dir).empty()) << what << ": " << TemporaryFiles(dir).front();
    const std::string picture = testing::FilesIn(dir).at("connset5.png");
    if (picture != "the earlier picture") {
      EXPECT_EQ(ReadPngFile((dir / "connset5.png").string()).width, 8192) << what;
    }
    EXPECT_TRUE(SameSettings(run.settings(), run.initial())) << what;
  }
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');  // after the command, which may hold blanks
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent) {
      children.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return children;
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

TEST(EndSignals, ReplayPassesThemOnAndSaysHowItsProgramEnded) {
  for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    const std::string what = strsignal(sig);
    const fs::path dir = testing::FreshDirectory();
    const testing::DirectoryGuard guard{dir};
    std::ofstream(dir / "slow.png", std::ios::binary)
        << PngFileBytes(GraphicsScreen(8, 8), PictureText("connset5", std::nullopt, kSlowAnswers));
    PtyOptions picture;
    picture.args = {"slow.png"};
    PtyRun replay("replay", dir, picture);
    ASSERT_TRUE(replay.AwaitOutput("  1/999", seconds(60))) << what << ":\n" << replay.transcript();
    const std::vector<pid_t> program = ChildrenOf(replay.pid());
    ASSERT_EQ(program.size(), 1u) << what;
    kill(replay.pid(), sig);
    const std::optional<int> status = replay.Finish(seconds(10));
    const bool left = Alive(program[0]);
    if (left) kill(program[0], SIGKILL);
    ASSERT_TRUE(status.has_value()) << what << ": replay still running";
    EXPECT_FALSE(left) << what << ": connset5 runs on after replay";
    EXPECT_EQ(*status, 128 + sig) << what;
    EXPECT_EQ(replay.err(), "replay: slow.png: connset5 was ended by signal " + std::to_string(sig) +
                                " (" + what + "); the picture was not drawn again\n");
    EXPECT_TRUE(TemporaryFiles(dir).empty()) << what;
  }
}

}  // namespace
}  // namespace fx
