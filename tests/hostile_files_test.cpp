// What relief does with the file it is given to read: a file it cannot use
// stops it with a clear message and a non-zero status, and leaves every file
// in the directory as it was; a file it can use (an odd grid size, LF-only
// line ends, the writer's "%" form) is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "machine/graphics_screen.hpp"
#include "machine/plane_file.hpp"
#include "heightdata/height_map_file.hpp"
#include "tests/child_run.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryGuard;
using testing::FilesIn;
using testing::FreshDirectory;
using testing::RunProgram;

// A map of the given size with the heights 0, 1, 2, ... (mod 5); `heights`
// of them when not all.
std::string Map(int nx, int ny, int heights = -1, const char* line_end = "\r\n") {
  auto line = [&](std::string text) {
    text.resize(text.size() - 2);  // the writer's CR LF
    return text + line_end;
  };
  std::string text = line(IntegerLine(nx)) + line(IntegerLine(ny));
  if (heights < 0) heights = std::max(nx, 0) * std::max(ny, 0);
  for (int k = 0; k < heights; ++k) text += line(ValueLine(Real(k % 5)));
  return text;
}

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The files of an earlier run: real plane files of a picture, and its PNG.
void PutEarlierRun(const fs::path& dir) {
  GraphicsScreen screen;
  screen.FillBox(0, 0, 99, 49, 15);
  screen.FillBox(200, 100, 299, 149, 6);
  for (const PlaneFileInfo& info : kPlaneFiles) {
    std::ofstream(dir / info.name, std::ios::binary) << PlaneFileBytes(screen, info);
  }
  std::ofstream(dir / "relief.png", std::ios::binary) << "an earlier picture";
}

bool PlanesBlank(const std::map<std::string, std::string>& files) {
  for (const PlaneFileInfo& info : kPlaneFiles) {
    const auto f = files.find(info.name);
    if (f == files.end() || f->second.size() != static_cast<size_t>(kPlaneFileSize)) return false;
    if (f->second.find_first_not_of('\0', sizeof(PlaneFileHeader)) != std::string::npos) return false;
  }
  return true;
}

enum class Outcome { Fails, DrawsNothing, Draws };

TEST(HostileMapFiles, EachGetsItsOutcomeAndNoFileIsLost) {
  struct Case {
    const char* what;
    std::string name;     // typed at the first prompt; "" keeps map.dat
    std::string map;      // written as map.dat
    bool no_map = false;  // none written
    Outcome outcome;
    std::string message;  // on standard error, after "relief: "
  };
  const std::string binary = std::string(6, '?') + "}" + std::string(17, '?') + "...";
  const Case cases[] = {
      {"a missing file", "", "", true, Outcome::Fails,
       "Cannot open file (No such file or directory): map.dat"},
      {"a directory", "maps", "", true, Outcome::Fails, "Cannot read file (Is a directory): maps"},
      {"a name with a NUL byte, which would open \"map\"", std::string("map\0.dat", 8), "", true,
       Outcome::Fails, "Bad file name: map?.dat"},
      {"an empty file", "", "", false, Outcome::Fails, "Input past end after line 0: map.dat"},
      {"a truncated file", "", Map(5, 5, 10), false, Outcome::Fails,
       "Input past end after line 12: map.dat"},
      {"no line end after the last height", "", Map(20, 20, 399) + "  1.5", false, Outcome::Draws, ""},
      {"garbage", "", "height map\r\nof the set\r\n", false, Outcome::Fails,
       "Bad number \"height map\" at line 1: map.dat"},
      {"a plane file read as a map", "b.", "", true, Outcome::Fails,
       "Bad number \"" + binary + "\" at line 1: b."},
      {"NX of 0", "", Map(0, 5), false, Outcome::DrawsNothing, ""},
      {"NY of 0", "", Map(5, 0), false, Outcome::DrawsNothing, ""},
      {"NX negative", "", Map(-3, 5), false, Outcome::DrawsNothing, ""},
      {"NY negative", "", Map(5, -3), false, Outcome::DrawsNothing, ""},
      {"NX of -32768", "", Map(-32768, 5), false, Outcome::Fails, "Overflow"},
      {"NX of 102", "", Map(102, 2), false, Outcome::Fails, "Subscript out of range"},
      {"NY of 102", "", Map(2, 102), false, Outcome::Fails, "Subscript out of range"},
      {"NX of 40000", "", " 40000 \r\n 5 \r\n", false, Outcome::Fails,
       "Bad number \"40000\" at line 1: map.dat"},
      {"NY of 40000", "", " 5 \r\n 40000 \r\n", false, Outcome::Fails,
       "Bad number \"40000\" at line 2: map.dat"},
      {"a \"%\" line, as the writer writes 1000 and more", "",
       Map(20, 20, 200) + "%1234.5678\r\n" + Repeat(ValueLine(Real(2)), 199), false, Outcome::Draws, ""},
      {"a bare \"%\"", "", Map(20, 20, 4) + "%\r\n", false, Outcome::Fails,
       "Bad number \"%\" at line 7: map.dat"},
      {"LF-only line ends", "", Map(20, 20, -1, "\n"), false, Outcome::Draws, ""},
  };
  for (const Case& c : cases) {
    const fs::path dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    PutEarlierRun(dir);
    if (!c.no_map) std::ofstream(dir / "map.dat", std::ios::binary) << c.map;
    fs::create_directory(dir / "maps");
    std::ofstream(dir / "map", std::ios::binary) << Map(20, 20);
    const auto before = FilesIn(dir);

    const auto run = RunProgram("relief", c.name + "\n" + std::string(12, '\n'), dir);
    const auto after = FilesIn(dir);
    for (const auto& [name, bytes] : after) {
      EXPECT_NE(name.rfind(".tmp-", 0), 0u) << c.what << ": " << name << " left behind";
    }
    if (c.outcome == Outcome::Fails) {
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_EQ(run.err, "relief: " + c.message + "\n") << c.what;
      EXPECT_TRUE(after == before) << c.what << ": the files changed";
      continue;
    }
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(after.at("map.dat"), before.at("map.dat")) << c.what;
    EXPECT_NE(after.at("relief.png"), before.at("relief.png")) << c.what;
    EXPECT_EQ(PlanesBlank(after), c.outcome == Outcome::DrawsNothing) << c.what;
  }
}

// A map edited on this system, with LF line ends, is the same height map.
TEST(HostileMapFiles, LfOnlyLineEndsDrawTheSamePictureAsCrLf) {
  std::map<std::string, std::string> planes[2];
  for (int lf = 0; lf < 2; ++lf) {
    const fs::path dir = FreshDirectory();
    const DirectoryGuard guard{dir};
    std::ofstream(dir / "map.dat", std::ios::binary) << Map(7, 6, -1, lf ? "\n" : "\r\n");
    const auto run = RunProgram("relief", std::string(11, '\n') + "0\n\n", dir);  // fine drawing
    ASSERT_EQ(run.status, 0) << run.err;
    for (const PlaneFileInfo& info : kPlaneFiles) planes[lf][info.name] = run.File(info.name);
  }
  EXPECT_TRUE(planes[1] == planes[0]);
  EXPECT_FALSE(PlanesBlank(planes[0]));
}

}  // namespace
}  // namespace fx
