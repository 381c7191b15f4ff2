// Files that are not regular files, and files that do not end, given to
// every reader of the suite (relief's map, replay's picture, planes2png's
// plane files, and a map named by a replayed picture): each is refused at
// once with a message naming it, within a bound of time and memory, and no
// file is touched; so is a picture whose chunk says it is longer than the
// file. A FIFO with no writer would wait for ever; /dev/zero never ends; a
// large file of zeros is regular and has no line end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/picture_text.hpp"
#include "host/png_file.hpp"
#include "machine/graphics_screen.hpp"
#include "tests/child_run.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kTimeLimitS = 5;     // a refusal takes milliseconds
constexpr long kMostMemoryKb = 100 << 10;  // the zeros alone are 256 MiB
const std::string kRelief(12, '\n');  // Enter at every prompt after the map's name

// A picture whose record has relief read `map`, every other answer its default.
std::string ReliefPicture(const std::string& map) {
  std::vector<std::string> answers(13, "");
  answers[0] = map;
  return PngFileBytes(GraphicsScreen(8, 8), PictureText("relief", std::nullopt, answers));
}

TEST(UnendingFiles, EveryReaderRefusesThemAtOnce) {
  struct Case {
    std::string what;
    const char* program;
    std::string input;
    std::vector<std::string> args;
    std::string message;  // the whole of standard error
    int status = 1;
  };
  const std::string not_regular = "(Not a regular file): ";
  const std::string zeros_at_line_1 = "Bad number \"" + std::string(24, '?') + "...\" at line 1: ";
  std::vector<Case> cases;
  for (const std::string name : {"fifo", "zero"}) {
    cases.push_back({"relief's map " + name, "relief", name + "\n" + kRelief, {},
                     "relief: Cannot open file " + not_regular + name + "\n"});
    cases.push_back({"replay's picture " + name, "replay", "", {name},
                     "replay: " + name + ": cannot be read (Not a regular file)\n"});
    cases.push_back({"planes2png's plane files " + name, "planes2png", "", {name, name, name, name},
                     "planes2png: " + name + ": cannot be read (Not a regular file)\n"});
    cases.push_back({"a map named by a replayed picture " + name, "replay", "", {name + ".png"},
                     "relief: Cannot open file " + not_regular + name + "\n" + "replay: " + name +
                         ".png: relief stopped with exit status 1; the picture was not drawn again\n"});
  }
  const std::string zeros = "big/zeros";  // out of the files compared
  cases.push_back({"relief's map of zeros", "relief", zeros + "\n" + kRelief, {},
                   "relief: " + zeros_at_line_1 + zeros + "\n"});
  cases.push_back({"planes2png's plane file of zeros", "planes2png", "", {zeros, zeros, zeros, zeros},
                   "planes2png: " + zeros + ": cannot be read (File too large)\n"});
  cases.push_back({"a map of zeros named by a replayed picture", "replay", "", {"zeros.png"},
                   "relief: " + zeros_at_line_1 + zeros + "\n" +
                       "replay: zeros.png: relief stopped with exit status 1; the picture was not drawn again\n"});

  // A picture whose Answers chunk says it is 2 GiB long, and the file ends.
  cases.push_back({"replay's picture whose chunk claims more than it holds", "replay", "", {"claims.png"},
                   "replay: claims.png: not a whole PNG: it ends inside its tEXt chunk\n"});

  const fs::path dir = testing::FreshDirectory();
  const testing::DirectoryGuard guard{dir};
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "big");
  std::ofstream(dir / zeros).close();
  fs::resize_file(dir / zeros, 256 << 20);  // sparse: no disk taken
  for (const std::string name : {"fifo", "zero"}) {
    std::ofstream(dir / (name + ".png"), std::ios::binary) << ReliefPicture(name);
  }
  std::ofstream(dir / "zeros.png", std::ios::binary) << ReliefPicture(zeros);
  const size_t after_header = 8 + 8 + 13 + 4;
  std::ofstream(dir / "claims.png", std::ios::binary)
      << ReliefPicture("map.dat").substr(0, after_header) << std::string("\x7f\xff\xff\xf0tEXtAnswers\0map.dat\n", 24);
  const auto before = testing::FilesIn(dir);
  for (const Case& c : cases) {
    testing::ChildSetup setup;
    setup.args = c.args;
    setup.time_limit_s = kTimeLimitS;
    const auto run = testing::RunProgramWith(c.program, c.input, dir, setup);
    ASSERT_TRUE(run.setup_failure.empty()) << c.what << ": " << run.setup_failure;
    EXPECT_EQ(run.status, c.status) << c.what << " (142: still waiting after " << kTimeLimitS << " s)";
    EXPECT_EQ(run.err, c.message) << c.what;
    EXPECT_LT(run.peak_rss_kb, kMostMemoryKb) << c.what;
    EXPECT_TRUE(testing::FilesIn(dir) == before) << c.what << ": the files changed";
  }
}

}  // namespace
}  // namespace fx
