#include "machine/plane_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform_error.hpp"

namespace fx {
namespace {

TEST(PlaneFileTest, HeaderAndLayout) {
  GraphicsScreen s;
  s.SetPixel(0, 0, 15);
  s.SetPixel(639, 399, 1);
  const uint8_t headers[4][7] = {{0xFD, 0x00, 0xA8, 0, 0, 0x00, 0x7D},
                                 {0xFD, 0x00, 0xB0, 0, 0, 0x00, 0x7D},
                                 {0xFD, 0x00, 0xB8, 0, 0, 0x00, 0x7D},
                                 {0xFD, 0x00, 0xE0, 0, 0, 0x00, 0x7D}};
  for (int i = 0; i < 4; ++i) {
    const std::string bytes = PlaneFileBytes(s, kPlaneFiles[i]);
    ASSERT_EQ(bytes.size(), 32007u);
    for (int b = 0; b < 7; ++b) EXPECT_EQ(static_cast<uint8_t>(bytes[b]), headers[i][b]) << i << ":" << b;
    EXPECT_EQ(static_cast<uint8_t>(bytes[7]), 0x80) << kPlaneFiles[i].name;  // colour 15: every plane
    EXPECT_EQ(static_cast<uint8_t>(bytes[32006]), i == 0 ? 0x01 : 0x00);    // colour 1: blue only
  }
  EXPECT_STREQ(kPlaneFiles[0].name, "b.");
  EXPECT_STREQ(kPlaneFiles[3].name, "e.");
}

class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("fx-plane-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
};

TEST_F(InTempDir, SavedFilesReplaceEarlierOnesAndLeaveNoTemporaryFile) {
  std::ofstream("b.") << "an earlier picture";
  GraphicsScreen s;
  SaveAllPlanes(s);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    ++files;
    EXPECT_EQ(std::filesystem::file_size(entry.path()), 32007u) << entry.path();
  }
  EXPECT_EQ(files, 4);
}

TEST_F(InTempDir, FailedSaveRaisesTheFileErrorAndLeavesWhatWasThere) {
  // "b." is a directory with something in it: the finished file cannot
  // replace it, so the save fails at its very end.
  std::filesystem::create_directory("b.");
  std::ofstream("b./keep") << "earlier";
  GraphicsScreen s;
  try {
    SavePlane("b.", s, kPlaneFiles[0]);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::FileError);
    EXPECT_NE(std::string(e.what()).find("b."), std::string::npos) << e.what();
  }
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "b.");
  }
  EXPECT_EQ(entries, 1);  // no temporary file left behind
  EXPECT_TRUE(std::filesystem::exists("b./keep"));
}

}  // namespace
}  // namespace fx
