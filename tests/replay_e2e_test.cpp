// replay draws a picture again from its PNG alone: the same dialogue, the
// same files, the same PNG byte for byte, for every program; and refuses,
// touching nothing, what it cannot replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "machine/graphics_screen.hpp"
#include "host/picture_text.hpp"
#include "host/png_file.hpp"
#include "tests/child_run.hpp"
#include "tests/program_run.hpp"
#include "tools/suite_programs.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;
using testing::FilesIn;
using testing::ProgramRun;
using testing::RunProgram;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program's first example answers, an image program's picture made small.
std::string ExampleAnswers(const SuiteProgram& program) {
  for (const auto& entry : fs::directory_iterator(fs::path(FX_SOURCE_DIR) / "examples")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(std::string(program.name) + "-", 0) != 0) continue;
    std::string answers = ReadFile(entry.path());
    if (program.takes_screen) {
      answers = "48\n32\n" + answers.substr(answers.find('\n', answers.find('\n') + 1) + 1);
    }
    return answers;
  }
  ADD_FAILURE() << "no example for " << program.name;
  return "";
}

// A transcript with the times of day that relief prints made alike.
std::string WithoutTimes(const std::string& transcript) {
  static const std::regex time_of_day("[0-9]{2}:[0-9]{2}:[0-9]{2} (start|end)");
  return std::regex_replace(transcript, time_of_day, "hh:mm:ss $1");
}

// Runs `name` in a fresh directory (with the map of an hgtconn run for
// relief), then replays its PNG in another: the replay prints and writes
// what the run did.
void ExpectReplayRedraws(const std::string& name, const std::string& answers,
                         const std::vector<std::string>& args = {}) {
  const auto first = testing::FreshDirectory();
  if (name == "relief") {
    const ProgramRun heights = RunProgram("hgtconn", "41\n41\n20\n-2\n0.6\n-1.3\n1.3\n60\n", first);
    ASSERT_EQ(heights.status, 0) << heights.err;
  }
  const ProgramRun run = RunProgram(name, answers, first, args);
  ASSERT_EQ(run.status, 0) << name << ": " << run.err;
  const auto again = testing::FreshDirectory();
  fs::copy_file(first / (name + ".png"), again / "picture.png");
  if (name == "relief") fs::copy_file(first / "map.dat", again / "map.dat");
  const ProgramRun replay = RunProgram("replay", "", again, {"picture.png"});
  EXPECT_EQ(replay.status, 0) << name << ": " << replay.err;
  EXPECT_EQ(replay.err, run.err) << name;
  EXPECT_EQ(WithoutTimes(replay.out), WithoutTimes(run.out)) << name;
  auto drawn = FilesIn(first), redrawn = FilesIn(again);
  if (name == "relief") drawn.erase("hgtconn.png");
  redrawn.erase("picture.png");
  // The PNG byte for byte, the plane files, map.dat.
  EXPECT_EQ(redrawn.size(), drawn.size()) << name;
  for (const auto& [file, bytes] : drawn) {
    EXPECT_TRUE(redrawn[file] == bytes) << name << ": " << file;
  }
  EXPECT_EQ(redrawn.count(name + ".png"), 1u) << name;
}

TEST(Replay, RedrawsEveryProgramsPicture) {
  for (const SuiteProgram& program : kSuitePrograms) {
    ExpectReplayRedraws(std::string(program.name), ExampleAnswers(program));
  }
}

TEST(Replay, RedrawsOnTheScreenSizeTheRunHad) {
  ExpectReplayRedraws("connset5", "120\n75\n-0.75\n-0.73\n0.1\n0.12\n300\n",
                      {"--screen", "100x70"});
  // Answers as typed, not as their values: the text is replayed, blanks and all.
  ExpectReplayRedraws("fillset10", " 48\n32\n-0.1230\n0.745\n-1.92\n1.92e0\n-1.2\n1.2\n  60\n");
}

// A deep view in every format but the machine's, on a screen of its own too.
TEST(Replay, RedrawsInTheFormatTheRunComputedIn) {
  const std::string deep = "32\n24\n-0.743643887037152\n-0.74364388703715\n0.131825904205329\n"
                           "0.131825904205331\n600\n";
  for (const char* precision : {"double", "extended", "64", "256"}) {
    ExpectReplayRedraws("connset5", deep, {"--precision", precision});
  }
  ExpectReplayRedraws("fillset6", "24\n16\n1\n0.4\n-3\n3\n-2\n2\n40\n", {"--precision=0128", "--screen", "30x20"});
}

// The z² + c pictures of a deep view, drawn through the fast path, and
// again in the replay.
TEST(Replay, RedrawsDeepViewsOfTheFastPath) {
  const std::string sea = "24\n16\n-0.743643887037158704757191506114774\n-0.743643887037158704747191506114774\n"
                          "0.131825904205311970490007056385139\n0.131825904205311970496257056385139\n20000\n";
  const std::string rabbit = "24\n16\n-0.123\n0.745\n1.276581949455925920005892372312738\n"
                             "1.276581949455925920015892372312738\n-0.479666054897327793316204723716885\n"
                             "-0.479666054897327793309954723716885\n2000\n";
  ExpectReplayRedraws("connset5", sea, {"--precision", "128"});
  ExpectReplayRedraws("connset2", sea, {"--precision", "128"});
  ExpectReplayRedraws("fillset10", rabbit, {"--precision", "128"});
  ExpectReplayRedraws("fillset11", rabbit, {"--precision", "128"});
}

// Every picture the programs write replays, whatever its answers: three of
// a hundred thousand digits; lines that end with more than one CR, of which
// the program reads all but the last into the answer.
TEST(Replay, RedrawsFromAnswersOfAnyLengthAndEnd) {
  const std::string zeros(100000, '0');
  ExpectReplayRedraws("connset5", "8\n8\n-2." + zeros + "\n0.5" + zeros + "\n-1.25" + zeros + "\n1.25\n20\n");
  ExpectReplayRedraws("connset5", "8\r\r\n8\r\n-2\r\r\r\n0.5\n-1.25\r\n1.25\r\r\n20\r\r");
}

// Exact views, a deep one and one with ties and repeats, drawn and drawn
// again by the replay from the PNG's "Precision: exact".
TEST(Replay, RedrawsExactViews) {
  const std::string sea = "24\n16\n-0.743643887037158704757191506114774\n-0.743643887037158704747191506114774\n"
                          "0.131825904205311970490007056385139\n0.131825904205311970496257056385139\n20000\n";
  ExpectReplayRedraws("connset5", sea, {"--precision", "exact"});
  ExpectReplayRedraws("connset2", "11\n9\n-2\n2\n-1.6\n1.6\n1000\n", {"--precision=exact"});
  ExpectReplayRedraws("fillset11", "3\n3\n4.32\n-6.24\n-1.8\n1.8\n-2.4\n2.4\n1000\n", {"--precision", "exact", "--screen", "30x20"});
}

// The picture `pic.png` holds `bytes`; replay refuses it, saying why, and the
// directory is as it was.
TEST(Replay, RefusesWhatItCannotReplayAndTouchesNothing) {
  const std::string good =
      PngFileBytes(GraphicsScreen(8, 8), PictureText("connset5", std::nullopt, {"8", "8"}));
  std::string damaged = good;
  damaged[damaged.find("Answers") + 8] ^= 1;
  const auto picture = [](const std::string& program, std::optional<ScreenSize> screen,
                          const std::vector<std::string>& answers) {
    return PngFileBytes(GraphicsScreen(8, 8), PictureText(program, screen, answers));
  };
  // A Precision text that --precision would refuse, or one on a program
  // that computes only in the machine's format.
  const auto with_precision = [](const std::string& program, const std::string& precision) {
    std::vector<PngText> text = PictureText(program, std::nullopt, {"8"});
    text.push_back({kPrecisionKeyword, precision});
    return PngFileBytes(GraphicsScreen(8, 8), text);
  };
  struct Case {
    std::string bytes;
    const char* says;
  };
  const Case cases[] = {
      {"plain text", "not a PNG file"},
      {PngFileBytes(GraphicsScreen(8, 8)), "it has no Software text"},
      {good.substr(0, good.size() / 2), "not a whole PNG"},
      {damaged, "the checksum of its tEXt chunk is wrong"},
      {picture("connset5", std::nullopt, {"8", "8", "\x1b]0;replayed\x07\x1b[2J"}),
       "its Answers text holds a control character (1Bh) in line 3"},
      {picture("rm -rf /", std::nullopt, {"8"}),
       "names the program \"rm -rf /\", which is not one of the suite's"},
      {picture("../bin/connset5", std::nullopt, {"8"}), "which is not one of the suite's"},
      {picture("relief", ScreenSize{640, 400}, {""}),
       "gives a screen size, which relief does not take"},
      {picture("connset5", std::nullopt, {"8", "eight"}),
       "connset5 stopped with exit status 1; the picture was not drawn again"},
      {picture("relief", std::nullopt, {"missing.dat"}), "relief stopped with exit status 1"},
      {with_precision("connset5", "63"),
       "its Precision text \"63\" is not single, double, extended or a number of bits from 64 to 65536"},
      {with_precision("connset5", "float"), "its Precision text \"float\" is not"},
      {with_precision("connset5", "+256"), "its Precision text \"+256\" is not"},
      {with_precision("hgtconn", "double"), "gives a precision, which hgtconn does not take"},
  };
  const auto dir = testing::FreshDirectory();
  std::ofstream(dir / "b.") << "an earlier plane";
  for (const Case& c : cases) {
    std::ofstream(dir / "pic.png", std::ios::binary) << c.bytes;
    const auto before = FilesIn(dir);
    const ProgramRun replay = RunProgram("replay", "", dir, {"pic.png"});
    EXPECT_NE(replay.status, 0) << c.says;
    EXPECT_EQ(replay.err.find("replay: pic.png: "),
              replay.err.rfind('\n', replay.err.size() - 2) + 1)
        << replay.err;
    EXPECT_NE(replay.err.find(c.says), std::string::npos) << replay.err;
    EXPECT_EQ(FilesIn(dir), before) << c.says;
  }
  const auto before = FilesIn(dir);
  struct Usage {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Usage usages[] = {
      {{"absent.png"}, 1, "replay: absent.png: cannot be read (No such file or directory)"},
      {{"."}, 1, "replay: .: cannot be read (Is a directory)"},
      {{}, 2, "Usage: replay PICTURE.png"},
      {{"pic.png", "pic.png"}, 2, "Usage: replay PICTURE.png"},
      {{""}, 2, "replay: the picture's name is empty"},
      {{"-x.png"}, 2, "replay: unknown argument '-x.png'"},
      {{"--", "absent.png"}, 1, "replay: absent.png: cannot be read (No such file or directory)"},
  };
  for (const Usage& u : usages) {
    const ProgramRun replay = RunProgram("replay", "", dir, u.args);
    EXPECT_EQ(replay.status, u.status) << u.says;
    EXPECT_NE(replay.err.find(u.says), std::string::npos) << replay.err;
  }
  EXPECT_EQ(FilesIn(dir), before);
}

// "--" ends the options: a picture may have a name that starts with "-".
TEST(Replay, TwoDashesEndTheOptions) {
  const auto dir = testing::FreshDirectory();
  const ProgramRun run = RunProgram("connset5", "48\n32\n-2\n0.5\n-1.25\n1.25\n20\n", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  fs::rename(dir / "connset5.png", dir / "-x.png");
  const ProgramRun replay = RunProgram("replay", "", dir, {"--", "-x.png"});
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out, run.out);
  EXPECT_TRUE(ReadFile(dir / "connset5.png") == ReadFile(dir / "-x.png"));
}

}  // namespace
}  // namespace fx
