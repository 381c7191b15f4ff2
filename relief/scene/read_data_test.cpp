#include "relief/scene/read_data.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform_error.hpp"
#include "heightdata/height_map_file.hpp"
#include "relief/scene/relief_test_support.hpp"

namespace fx {
namespace {

using testing::TestMachine;

class ReadDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "relief-read-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    scene_.FileName = (dir_ / "map.dat").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& text) {
    std::ofstream(scene_.FileName, std::ios::binary) << text;
  }
  // A file as the height-data programs write it.
  void WriteMap(int nx, int ny, float (*height)(int, int)) {
    std::string text = IntegerLine(nx) + IntegerLine(ny);
    for (int i = 0; i < ny; ++i) {
      for (int j = 0; j < nx; ++j) text += ValueLine(Real(height(j, i)));
    }
    Write(text);
  }
  PlatformError ReadFails() {
    try {
      ReadData(scene_, m_->console);
    } catch (const PlatformError& e) {
      return e;
    }
    ADD_FAILURE() << "no error";
    return PlatformError(ErrorKind::Break, "");
  }

  std::filesystem::path dir_;
  ReliefScene scene_;
  TestMachine m_;
};

TEST_F(ReadDataTest, ReadsRowByRowWithTheCounterAndKeepsTheLargestHeight) {
  Write(" 3 \r\n 2 \r\n  1.2500\r\n -2.0000\r\n  0.5000\r\n 12.0000\r\n  0.0000\r\n-0.0000\r\n 99\r\n");
  ReadData(scene_, m_->console);
  EXPECT_EQ(scene_.NX.value(), 3);
  EXPECT_EQ(scene_.NY.value(), 2);
  EXPECT_EQ(scene_.H(0, 0).value(), 1.25f);
  EXPECT_EQ(scene_.H(1, 0).value(), -2.0f);
  EXPECT_EQ(scene_.H(2, 0).value(), 0.5f);
  EXPECT_EQ(scene_.H(0, 1).value(), 12.0f);  // the file's second row is z = 1
  EXPECT_EQ(scene_.H(2, 1).value(), 0.0f);
  EXPECT_EQ(scene_.H(3, 0).value(), 0.0f);   // beyond NX: untouched
  EXPECT_EQ(scene_.Hmax.value(), 12.0f);
  EXPECT_EQ(m_.Text(), "\r  1/  2\r  2/  2 - done.\n");
}

TEST_F(ReadDataTest, AllNegativeHeightsLeaveHmaxAtZero) {
  WriteMap(2, 2, [](int j, int i) { return -1.0f - j - i; });
  ReadData(scene_, m_->console);
  EXPECT_EQ(scene_.Hmax.value(), 0.0f);
  EXPECT_EQ(scene_.H(1, 1).value(), -3.0f);
}

TEST_F(ReadDataTest, AFullGridFillsEveryCellAndLaterNumbersAreNotRead) {
  WriteMap(101, 101, [](int j, int i) { return static_cast<float>(j + i); });
  std::ofstream(scene_.FileName, std::ios::binary | std::ios::app) << "garbage\r\n";
  ReadData(scene_, m_->console);
  EXPECT_EQ(scene_.H(100, 0).value(), 100.0f);
  EXPECT_EQ(scene_.H(100, 100).value(), 200.0f);
  EXPECT_EQ(scene_.Hmax.value(), 200.0f);
  const std::string text = m_.Text();
  EXPECT_EQ(text.substr(text.size() - 17), "\r101/101 - done.\n");
}

TEST_F(ReadDataTest, AnEmptyGridReadsOnlyTheSizes) {
  Write(" 5 \r\n 0 \r\n");
  ReadData(scene_, m_->console);
  EXPECT_EQ(scene_.NX.value(), 5);
  EXPECT_EQ(scene_.NY.value(), 0);
  EXPECT_EQ(m_.Text(), " - done.\n");
}

TEST_F(ReadDataTest, AGridBeyond101StopsAtTheFirstStoreOutside) {
  WriteMap(102, 2, [](int j, int) { return static_cast<float>(j); });
  EXPECT_EQ(ReadFails().kind(), ErrorKind::SubscriptOutOfRange);
  EXPECT_EQ(scene_.H(100, 0).value(), 100.0f);  // read and stored before it
  EXPECT_EQ(scene_.H(0, 1).value(), 0.0f);

  WriteMap(2, 102, [](int, int i) { return static_cast<float>(i); });
  EXPECT_EQ(ReadFails().kind(), ErrorKind::SubscriptOutOfRange);
  EXPECT_EQ(scene_.H(1, 100).value(), 100.0f);
}

TEST_F(ReadDataTest, MissingShortAndGarbledFilesAreFileErrorsNamingTheFile) {
  for (const char* text : {"", " 2 \r\n 2 \r\n  1.0000\r\n  2.0000\r\n  3.0000\r\n",
                           " 2 \r\n 2 \r\n  1.0000\r\nhigh\r\n  3.0000\r\n  4.0000\r\n",
                           "two\r\n 2 \r\n"}) {
    Write(text);
    const PlatformError e = ReadFails();
    EXPECT_EQ(e.kind(), ErrorKind::FileError) << text;
    EXPECT_NE(std::string(e.what()).find(scene_.FileName), std::string::npos) << e.what();
  }
  std::filesystem::remove(scene_.FileName);
  const PlatformError e = ReadFails();
  EXPECT_EQ(e.kind(), ErrorKind::FileError);
  EXPECT_NE(std::string(e.what()).find("map.dat"), std::string::npos) << e.what();
}

}  // namespace
}  // namespace fx
