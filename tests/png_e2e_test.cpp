// The pictures a run leaves for an ordinary viewer: each program's PNG shows
// exactly its plane files through the palette in effect, and planes2png makes
// the same picture from the plane files alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "machine/graphics_screen.hpp"
#include "host/png_file.hpp"
#include "tests/program_run.hpp"
#include "tests/saved_screen.hpp"

namespace fx {
namespace {

using testing::ProgramRun;
using testing::RunProgram;

constexpr const char* kPlaneNames[4] = {"b.", "r.", "g.", "e."};

// Every pixel of the PNG has the colour that the plane files give it through
// `palette`; returns how many colour numbers the planes use.
int ExpectPngShowsPlanes(const ProgramRun& run, const std::string& png, const PaletteCodes& palette) {
  const testing::SavedScreen screen(run.dir);
  EXPECT_EQ(screen.problem(), "");
  if (!screen.problem().empty()) return 0;
  const PngPicture picture = ReadPngFile((run.dir / png).string());
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 400);
  EXPECT_EQ(picture.bit_depth, 4);
  EXPECT_TRUE(picture.indexed);
  EXPECT_EQ(picture.palette.size(), 16u);
  if (picture.pixels.size() != 640u * 400u) return 0;

  std::set<int> used;
  int wrong = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int colour = screen.Colour(x, y);
      used.insert(colour);
      const Rgb want = PaletteCodeToRgb(palette[colour]);
      const uint8_t index = picture.pixels[y * 640 + x];
      const Rgb got = index < picture.palette.size() ? picture.palette[index] : Rgb{1, 2, 3};
      if (got.r != want.r || got.g != want.g || got.b != want.b) {
        if (++wrong <= 3) ADD_FAILURE() << png << " at (" << x << ", " << y << "): colour " << colour;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << png;
  return static_cast<int>(used.size());
}

// The same picture: size, depth, palette and every pixel. (A program's PNG
// also says how it was drawn, which the plane files do not.)
void ExpectSamePicture(const ProgramRun& run, const std::string& made, const std::string& png) {
  const PngPicture a = ReadPngFile((run.dir / made).string());
  const PngPicture b = ReadPngFile((run.dir / png).string());
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.bit_depth, b.bit_depth);
  ASSERT_EQ(a.palette.size(), b.palette.size());
  for (size_t i = 0; i < a.palette.size(); ++i) {
    EXPECT_TRUE(a.palette[i].r == b.palette[i].r && a.palette[i].g == b.palette[i].g &&
                a.palette[i].b == b.palette[i].b)
        << made << " colour " << i;
  }
  EXPECT_TRUE(a.pixels == b.pixels) << made << " and " << png;
}

// A run of `hgtconn` then `relief` (Enter at every prompt) in one directory.
ProgramRun ReliefRun() {
  const ProgramRun heights = RunProgram("hgtconn", "101\n101\n20\n-2\n0.6\n-1.3\n1.3\n100\n");
  EXPECT_EQ(heights.status, 0) << heights.err;
  return RunProgram("relief", std::string(12, '\n'), heights.dir);
}

TEST(PngRun, ImageProgramPictureIsItsPlanesInTheStandardPalette) {
  const ProgramRun run = RunProgram("connset5", "200\n120\n-2.2\n0.8\n-1.2\n1.2\n40\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.Has("connset5.png"));
  // the picture area's many colours and the black beyond it
  EXPECT_GE(ExpectPngShowsPlanes(run, "connset5.png", kStandardPalette), 10);
  // What a viewer shows: the colours 1-7 bright, 9-15 their dim forms, 8 grey.
  const PngPicture picture = ReadPngFile((run.dir / "connset5.png").string());
  ASSERT_EQ(picture.palette.size(), 16u);
  const struct {
    int colour;
    Rgb rgb;
  } shown[] = {{0, {0, 0, 0}},       {1, {0, 0, 255}},     {6, {255, 255, 0}},   {7, {255, 255, 255}},
               {8, {119, 119, 119}}, {9, {0, 0, 170}},     {14, {170, 170, 0}},  {15, {170, 170, 170}}};
  for (const auto& [colour, rgb] : shown) {
    const Rgb got = picture.palette[colour];
    EXPECT_TRUE(got.r == rgb.r && got.g == rgb.g && got.b == rgb.b)
        << "colour " << colour << ": " << +got.r << ", " << +got.g << ", " << +got.b;
  }
}

TEST(PngRun, ReliefPictureIsItsPlanesInGrey) {
  const ProgramRun run = ReliefRun();
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.Has("relief.png"));
  ASSERT_TRUE(run.Has("hgtconn.png"));  // the first run's picture stays
  EXPECT_GE(ExpectPngShowsPlanes(run, "relief.png", GreyPalette()), 5);
}

TEST(Planes2Png, RemakesTheRunsPictureFromItsPlanes) {
  const ProgramRun run = RunProgram("connset1", "160\n100\n-1.3\n1.3\n-1.2\n1.2\n30\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string picture = run.File("connset1.png");
  ASSERT_FALSE(picture.empty());

  const ProgramRun by_default = RunProgram("planes2png", "", run.dir);
  EXPECT_EQ(by_default.status, 0) << by_default.err;
  ExpectSamePicture(run, "planes.png", "connset1.png");

  const auto elsewhere = testing::FreshDirectory();
  const ProgramRun by_paths =
      RunProgram("planes2png", "", elsewhere,
                 {"--palette", "standard", "-o", "again.png", (run.dir / "b.").string(),
                  (run.dir / "r.").string(), (run.dir / "g.").string(), (run.dir / "e.").string()});
  EXPECT_EQ(by_paths.status, 0) << by_paths.err;
  EXPECT_EQ(by_paths.File("again.png"), run.File("planes.png"));

  const ProgramRun by_dir = RunProgram("planes2png", "", elsewhere, {run.dir.string(), "-o", "dir.png"});
  EXPECT_EQ(by_dir.status, 0) << by_dir.err;
  EXPECT_EQ(by_dir.File("dir.png"), run.File("planes.png"));
  std::filesystem::remove_all(elsewhere);
}

TEST(Planes2Png, GreyPaletteRemakesTheReliefPicture) {
  const ProgramRun run = ReliefRun();
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.Has("relief.png"));
  const ProgramRun grey = RunProgram("planes2png", "", run.dir, {"--palette", "grey", "-o", "grey.png"});
  EXPECT_EQ(grey.status, 0) << grey.err;
  ExpectSamePicture(run, "grey.png", "relief.png");
}

// A damaged set of plane files is refused, naming the file, and no picture
// is written.
TEST(Planes2Png, RefusesWhatIsNotAPlaneFile) {
  const ProgramRun run = RunProgram("connset5", "16\n10\n-2\n0.5\n-1\n1\n20\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string good[4] = {run.File("b."), run.File("r."), run.File("g."), run.File("e.")};
  struct Case {
    int file;             // which of b. r. g. e. is damaged
    std::string content;  // what it holds instead
    const char* says;
  };
  std::string marked = good[0];
  marked[0] = 'M';
  const Case cases[] = {
      {1, good[1].substr(0, 20000), "r.: not a plane file: 20000 bytes long"},
      {0, marked, "b.: not a plane file: first byte 4Dh"},
      {2, good[3], "g.: not a plane file: segment E000h is the intensity plane's"},
      {3, good[3] + "x", "e.: not a plane file: 32008 bytes long"},
  };
  for (const Case& c : cases) {
    for (int p = 0; p < 4; ++p) {
      std::ofstream(run.dir / kPlaneNames[p], std::ios::binary) << (p == c.file ? c.content : good[p]);
    }
    const ProgramRun tool = RunProgram("planes2png", "", run.dir);
    EXPECT_EQ(tool.status, 1) << c.says;
    EXPECT_NE(tool.err.find(c.says), std::string::npos) << tool.err;
    EXPECT_FALSE(tool.Has("planes.png")) << c.says;
  }
  std::filesystem::remove(run.dir / "e.");
  const ProgramRun missing = RunProgram("planes2png", "", run.dir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("e.: cannot be read"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace fx
