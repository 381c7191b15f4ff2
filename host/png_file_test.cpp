#include "host/png_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform_error.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

class PngFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fx-png-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Every name in the directory, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Every colour number in every position of a plane byte, and a changed
// palette: what is read back is the screen, pixel for pixel, and the
// palette in effect.
TEST_F(PngFileTest, ReadsBackTheScreenAndItsPalette) {
  GraphicsScreen s;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) s.SetPixel(x, y, (x + 3 * y + x / 16) % 16);
  }
  s.SetPalette(5, 0x123);
  s.SetPalette(15, 0xF00);  // full green
  SaveScreenPng(Path("s.png"), s);

  const PngPicture p = ReadPngFile(Path("s.png"));
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 400);
  EXPECT_EQ(p.bit_depth, 4);
  EXPECT_TRUE(p.indexed);
  ASSERT_EQ(p.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const Rgb want = PaletteCodeToRgb(s.PaletteCode(i));
    EXPECT_EQ(p.palette[i].r, want.r) << i;
    EXPECT_EQ(p.palette[i].g, want.g) << i;
    EXPECT_EQ(p.palette[i].b, want.b) << i;
  }
  EXPECT_EQ(p.palette[15].g, 255);
  EXPECT_EQ(p.palette[15].r, 0);
  EXPECT_EQ(p.palette[5].r, 0x22);  // 0xGRB: red 2, green 1, blue 3
  ASSERT_EQ(p.pixels.size(), 640u * 400u);
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) wrong += p.pixels[y * 640 + x] != s.GetPixel(x, y);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"s.png"});  // nothing else left
}

// The name cannot be replaced (it is a directory): the file error names it,
// and no temporary file is left beside it.
TEST_F(PngFileTest, FailedSaveIsAFileErrorAndLeavesNothing) {
  fs::create_directory(dir_ / "taken.png");
  GraphicsScreen s;
  try {
    SaveScreenPng(Path("taken.png"), s);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::FileError);
    EXPECT_NE(std::string(e.what()).find("taken.png"), std::string::npos) << e.what();
  }
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "taken.png");
  }
  EXPECT_EQ(entries, 1);
  EXPECT_THROW(SaveScreenPng(Path("no-such-dir/x.png"), s), PlatformError);
}

TEST_F(PngFileTest, ReadingWhatIsNotAPngIsAFileError) {
  std::ofstream(Path("b."), std::ios::binary) << std::string(32007, '\xFD');
  for (const std::string name : {"b.", "missing.png"}) {
    try {
      ReadPngFile(Path(name));
      ADD_FAILURE() << name << ": no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::FileError);
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace fx
