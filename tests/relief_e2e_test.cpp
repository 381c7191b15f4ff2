// The relief renderer run as a user runs it: after hgtconn, or on a map
// written here.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "machine/plane_file.hpp"
#include "heightdata/height_map_file.hpp"
#include "tests/program_run.hpp"
#include "tests/saved_screen.hpp"

namespace fx {
namespace {

using fx::testing::RunProgram;

// The twelve prompts, each followed by the newline of a bare Enter. The last one ends open, so
// that a test can append the answer to Simple, "\n" or "0\n".
const char kDialogue[] =
    "パラメータの入力（座標系は右手系で垂直軸はＹ軸）\n"
    "ファイルネーム (map.dat) = \n"
    "対象物体から見た光源の方向\n"
    "LtX (-1.0) = \nLtY ( 1.5) = \nLtZ ( 1.5) = \n"
    "どこから見るか\n"
    "Xfrom (150) = \nYfrom (175) = \nZfrom (250) = \n"
    "どこを見るか\n"
    "Xat ( 70) = \nYat ( 60) = \nZat (100) = \n"
    "画面内の大きさ\n"
    "Hp (4.0) = \n"
    "表示の仕方\n"
    "（簡易…-1, 精細…0） Simple (-1) = ";

// The counter lines of a phase: "\r  a/ n" … "\r  n/ n - done.\n".
std::string Counter(int first, int rows) {
  // Counter(4, 5) gives "\r  4/  5\r  5/  5 - done.\n": a newline comes only after the last count.
  std::string text;
  char field[16];
  for (int i = first; i <= rows; ++i) {
    std::snprintf(field, sizeof field, "\r%3d/%3d", i, rows);
    text += field;
  }
  return text + " - done.\n";
}

// What the text screen shows after the dialogue, with the times as "T".
std::string Phases(int rows, bool fine) {
  // The fine drawing has GetTopVect as an extra phase, so DisplayMap is 4/4 in the simple run and
  // 5/5 in the fine one.
  const std::string n = fine ? "5" : "4";
  std::string text = "T start\n\n";
  text += "1/" + n + " ReadData\n" + Counter(1, rows) + "\n";
  text += "2/" + n + " GetCoord\n" + Counter(1, rows) + "\n";
  text += "3/" + n + " GetPolyVect\n" + Counter(2, rows) + "\n";
  if (fine) text += "4/" + n + " GetTopVect\n" + Counter(3, rows) + "\n";
  text += n + "/" + n + " DisplayMap\n" + Counter(4, rows) + "\n";
  return text + "T end\n";
}

// "12:34:56 start\n" becomes "T start\n"; $1 keeps the word, so start and end still have to stand
// in their places.
std::string WithoutTimes(const std::string& out) {
  static const std::regex time("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] (start|end)\n");
  return std::regex_replace(out, time, "T $1\n");
}

// The colour numbers of the screen, from the four plane files.
std::array<int, 16> ColoursOfPlanes(const fx::testing::ProgramRun& run) {
  const testing::SavedScreen screen(run.dir);
  EXPECT_EQ(screen.problem(), "");
  // EXPECT_EQ does not end the function, so an unreadable screen returns here with all counts 0.
  if (!screen.problem().empty()) return {};
  for (const PlaneFileInfo& info : kPlaneFiles) {
    // The cast matters where char is signed: a byte of 80h or more would compare as negative.
    EXPECT_EQ(static_cast<unsigned char>(run.File(info.name)[0]), kPlaneFileMark) << info.name;
  }
  std::array<int, 16> count{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) ++count[static_cast<size_t>(screen.Colour(x, y))];
  }
  return count;
}

TEST(ReliefRun, AfterHgtconnEnterAtEveryPromptDrawsTheSimpleRelief) {
  const auto height = RunProgram("hgtconn", "101\n101\n20\n-2.0\n0.5\n-1.25\n1.25\n100\n\n");
  const testing::DirectoryGuard guard{height.dir};
  ASSERT_EQ(height.status, 0) << height.err;
  // Kept before relief runs in the same directory and replaces the file. Both passes below compare
  // with this plane, not with each other.
  const std::string planes_before = height.File("b.");

  for (const bool fine : {false, true}) {
    // Eleven Enters keep the defaults from the file name to Hp; the twelfth answer is Simple,
    // where Enter keeps -1 and 0 chooses the fine drawing.
    const std::string answers = std::string(11, '\n') + (fine ? "0\n" : "\n");
    const auto run = RunProgram("relief", answers, height.dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string dialogue = std::string(kDialogue) + (fine ? "0\n" : "\n");
    EXPECT_EQ(WithoutTimes(run.out), dialogue + Phases(101, fine));

    EXPECT_NE(run.File("b."), planes_before);
    const std::array<int, 16> colours = ColoursOfPlanes(run);
    EXPECT_GT(colours[0], 0);  // beyond the relief
    int lit = 0;
    for (int c = 3; c <= 15; ++c) lit += colours[c];
    EXPECT_GT(lit, 20000) << (fine ? "fine" : "simple");
    if (fine) {
      EXPECT_GT(colours[2], 0);  // the plateau casts shadows
    }
  }
}

TEST(ReliefRun, AFlatMapIsDrawnInOneGreyLevel) {
  const auto dir = fx::testing::FreshDirectory();
  const testing::DirectoryGuard guard{dir};
  {
    // The inner block closes the stream, so the whole map is on disk before relief opens it.
    std::ofstream map(dir / "flat.dat", std::ios::binary);
    map << IntegerLine(101) << IntegerLine(101);
    for (int k = 0; k < 101 * 101; ++k) map << ValueLine(Real(0));
  }
  const auto run = RunProgram("relief", "flat.dat\n" + std::string(12, '\n'), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::array<int, 16> colours = ColoursOfPlanes(run);
  // The counts of all 16 colours add up to the whole screen, so this equality leaves no pixel for
  // any colour but 0 and 8.
  EXPECT_EQ(colours[0] + colours[8], kScreenWidth * kScreenHeight);
  EXPECT_GT(colours[8], 40000);
}

// Each of these stops the run with the platform's message and leaves no
// plane file.
TEST(ReliefRun, FailuresStopWithAMessageAndNoPlaneFiles) {
  struct Case {
    const char* what;
    const char* map;     // the text of map.dat; none when null
    const char* answers; // the first answers; the rest are Enter
    const char* message;
  };
  // A 5 × 5 map whose heights run 0, 1, 2, 3, 4 in each row. The cases hold c_str() pointers into
  // this string and into wide, so both must outlive them.
  const std::string small = IntegerLine(5) + IntegerLine(5) + [] {
    std::string h;
    for (int k = 0; k < 25; ++k) h += ValueLine(Real(k % 5));
    return h;
  }();
  // All 102 × 2 = 204 heights are present, so the run fails on the subscript and not on the end of
  // the input.
  std::string wide = IntegerLine(102) + IntegerLine(2);
  for (int k = 0; k < 204; ++k) wide += ValueLine(Real(1));
  // Answers count from the file name: "\n0\n0\n0\n" keeps map.dat and sets LtX, LtY and LtZ to 0.
  // Four Enters, 70, Enter, 100 put the eye at x 70, z 100, straight above the default target. Ten
  // Enters lead to Hp.
  const Case cases[] = {
      {"no map", nullptr, "", "Cannot open file (No such file or directory): map.dat"},
      {"short map", " 5 \r\n 5 \r\n  1.0000\r\n", "", "Input past end after line 3: map.dat"},
      {"garbled map", " 5 \r\n five\r\n", "", "Bad number \"five\" at line 2: map.dat"},
      {"grid beyond 101", wide.c_str(), "", "Subscript out of range"},
      {"light of length 0", small.c_str(), "\n0\n0\n0\n", "Division by zero"},
      {"eye above the target", small.c_str(), "\n\n\n\n70\n\n100\n", "Division by zero"},
      {"Hp of 0", small.c_str(), "\n\n\n\n\n\n\n\n\n\n0\n", "Division by zero"},
  };
  for (const Case& c : cases) {
    const auto dir = fx::testing::FreshDirectory();
    const testing::DirectoryGuard guard{dir};
    if (c.map) std::ofstream(dir / "map.dat", std::ios::binary) << c.map;
    // Thirteen more Enters are enough for all twelve prompts, however many answers the case gives
    // itself.
    const auto run = RunProgram("relief", std::string(c.answers) + std::string(13, '\n'), dir);
    EXPECT_EQ(run.status, 1) << c.what;
    // The whole of standard error is compared, so a second message would fail the case too.
    EXPECT_EQ(run.err, std::string("relief: ") + c.message + "\n") << c.what;
    for (const char* plane : {"b.", "r.", "g.", "e."}) EXPECT_FALSE(run.Has(plane)) << c.what;
  }
}

}  // namespace
}  // namespace fx
