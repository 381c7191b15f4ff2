// The height-data programs run as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "heightdata/height_map_file.hpp"
#include "tests/program_run.hpp"

namespace fx {
namespace {

using fx::testing::RunProgram;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start));  // an unended last line
  return lines;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The typical use: a 101 × 101 landscape of the Mandelbrot set, Height 20.
TEST(HgtconnRun, MandelbrotLandscape) {
  const auto run = RunProgram("hgtconn", "101\n101\n20\n-2.0\n0.5\n-1.25\n1.25\n100\n\n");
  const testing::DirectoryGuard guard{run.dir};
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("マンデルブロ集合 高さデータ取得プログラム\n"
                         "画面の表示範囲　WX = 101\n画面の表示範囲　WY = 101\n"
                         "最終的な高さ　Height = 20\nRe c の範囲　Xmin = -2.0\n"),
            std::string::npos)
      << run.out;
  // The counter runs twice, the picture and then the file; " - done." follows the second.
  EXPECT_EQ(Occurrences(run.out, "\r101/101"), 2u);
  EXPECT_NE(run.out.find("\r101/101 - done.\n"), std::string::npos);
  for (const char* plane : {"b.", "r.", "g.", "e."}) EXPECT_EQ(run.File(plane).size(), 32007u);

  const std::string bytes = run.File("map.dat");
  ASSERT_EQ(bytes.size(), 2 * 7 + 10201 * 10u);  // every line CR LF, every height 8 characters
  const std::vector<std::string> lines = Lines(bytes);
  ASSERT_EQ(lines.size(), 2 + 10201u);
  EXPECT_EQ(lines[0], " 101 ");
  EXPECT_EQ(lines[1], " 101 ");
  for (size_t i = 2; i < lines.size(); ++i) ASSERT_EQ(lines[i].size(), 8u) << "line " << i + 1;
  // Column 80, row 50 is c ≈ 0, inside the set: the full Height.
  EXPECT_EQ(lines[2 + 50 * 101 + 80], " 20.0000");

  // The file reads back: heights from 0 (the highest escape height) to 20.
  HeightMapReader reader((run.dir / "map.dat").string());
  EXPECT_EQ(reader.ReadInteger(), 101);
  EXPECT_EQ(reader.ReadInteger(), 101);
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 10201; ++i) {
    const float v = reader.ReadReal().value();
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_EQ(low, 0.0f);
  EXPECT_EQ(high, 20.0f);
}

TEST(HgtfillRun, JuliaLandscapeWithNegativeHeight) {
  // c = -1: the point 0 stays (0, -1, 0, ...); Height -10 turns the landscape over.
  const auto run = RunProgram("hgtfill", "5\n5\n-10\n-1\n0\n-2\n2\n-2\n2\n50\n");
  const testing::DirectoryGuard guard{run.dir};
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ジュリア集合 高さデータ取得プログラム\n"
                         "画面の表示範囲　WX = 5\n画面の表示範囲　WY = 5\n"
                         "最終的な高さ　Height = -10\nパラメータ　A = -1\nパラメータ　B = 0\n"
                         "Re z の範囲　Xmin = -2\n"),
            std::string::npos)
      << run.out;
  const std::vector<std::string> lines = Lines(run.File("map.dat"));
  ASSERT_EQ(lines.size(), 2 + 25u);
  EXPECT_EQ(lines[2 + 2 * 5 + 2], "-10.0000");  // the centre, z = 0
  HeightMapReader reader((run.dir / "map.dat").string());
  reader.ReadInteger();
  reader.ReadInteger();
  float high = -1e9f;
  for (int i = 0; i < 25; ++i) {
    const float v = reader.ReadReal().value();
    EXPECT_GE(v, -10.0f);
    EXPECT_LE(v, 0.0f);
    high = std::max(high, v);
  }
  EXPECT_EQ(high, 0.0f);
}

// Each of these stops the run before "map.dat" is written, and leaves no
// file at all.
TEST(HgtconnRun, FailuresLeaveNoFiles) {
  struct Case {
    const char* what;
    const char* input;  // WX, WY, Height, Xmin, Xmax, Ymin, Ymax, N
    const char* message;
  };
  const Case cases[] = {
      {"WX above 201", "202\n2\n20\n-2\n0.5\n-1\n1\n10\n", "Subscript out of range"},
      {"WY above 201", "2\n202\n20\n-2\n0.5\n-1\n1\n10\n", "Subscript out of range"},
      {"no point escapes", "3\n3\n20\n-0.1\n0.1\n-0.1\n0.1\n20\n", "Division by zero"},
      {"no point at all", "0\n5\n20\n-2\n0.5\n-1\n1\n10\n", "Division by zero"},
      {"escape after step 127", "2\n2\n20\n0.2505\n0.2505\n0\n0\n1000\n", "Overflow"},
      {"WX of 1", "1\n5\n20\n-2\n0.5\n-1\n1\n10\n", "Division by zero"},
      {"WY of 1", "5\n1\n20\n-2\n0.5\n-1\n1\n10\n", "Division by zero"},
      {"N of 32767", "2\n2\n20\n0\n0\n0\n0\n32767\n", "Overflow"},
  };
  for (const Case& c : cases) {
    const auto run = RunProgram("hgtconn", c.input);
    const testing::DirectoryGuard guard{run.dir};
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, std::string("hgtconn: ") + c.message + "\n") << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(run.dir)) << c.what;
  }
}

TEST(HgtconnRun, FailedRunKeepsEarlierMap) {
  const auto dir = fx::testing::FreshDirectory();
  const testing::DirectoryGuard guard{dir};
  const auto first = RunProgram("hgtconn", "3\n3\n20\n-2\n0.5\n-1\n1\n10\n", dir);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string earlier = first.File("map.dat");
  const auto second = RunProgram("hgtconn", "3\n3\n20\n-0.1\n0.1\n-0.1\n0.1\n20\n", dir);
  EXPECT_EQ(second.err, "hgtconn: Division by zero\n");
  EXPECT_EQ(second.File("map.dat"), earlier);
}

}  // namespace
}  // namespace fx
