#include "heightdata/height_map_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace fx {
namespace {

namespace fs = std::filesystem;

// A directory of the test's own, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "fx-hmap-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
    return names;
  }

 private:
  fs::path path_;
};

TEST(HeightMapLines, IntegerLine) {
  EXPECT_EQ(IntegerLine(0), " 0 \r\n");
  EXPECT_EQ(IntegerLine(200), " 200 \r\n");
  EXPECT_EQ(IntegerLine(-5), "-5 \r\n");
  EXPECT_EQ(IntegerLine(32767), " 32767 \r\n");
  EXPECT_EQ(IntegerLine(-32768), "-32768 \r\n");
}

TEST(HeightMapLines, ValueLineLayout) {
  struct Case {
    Real value;
    const char* line;
  };
  const Case cases[] = {
      {0.0f, "  0.0000\r\n"},
      {-0.0f, "  0.0000\r\n"},
      // A few units in the last place below 0: rounds to 0, keeps its sign.
      {-1e-7f, " -0.0000\r\n"},
      {20.0f, " 20.0000\r\n"},
      {0.1f, "  0.1000\r\n"},
      // Exact halves go away from zero.
      {0.03125f, "  0.0313\r\n"},
      {-0.03125f, " -0.0313\r\n"},
      // The half is judged on the single actually stored: 1.00005 is held as
      // 1.0000499486..., 2.00005 as 2.0000500679..., 99.99995 as 99.99994659...
      {1.00005f, "  1.0000\r\n"},
      {2.00005f, "  2.0001\r\n"},
      {99.99995f, " 99.9999\r\n"},
      // 9.99995 is held as 9.9999504...: the rounding carries into the units.
      {9.99995f, " 10.0000\r\n"},
      {-5.25f, " -5.2500\r\n"},
      {-12.5f, "-12.5000\r\n"},
      {-99.9999f, "-99.9999\r\n"},
      {999.9999f, "999.9999\r\n"},
      {999.99994f, "999.9999\r\n"},
      // Integer part (with its sign) wider than three places: after a "%".
      {-100.0f, "%-100.0000\r\n"},
      {1000.0f, "%1000.0000\r\n"},
      {12345.678f, "%12345.6777\r\n"},
      {9999999.0f, "%9999999.0000\r\n"},
      {-999999.5f, "%-999999.5000\r\n"},
      // Wider than seven places even after the "%": exponential.
      {1e7f, "%1.0000000E+07\r\n"},
      {-1e6f, "%-1.0000000E+06\r\n"},
      {-2.5e7f, "%-2.5000000E+07\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueLine(c.value), c.line) << "value " << c.value.value();
  }
}

TEST(HeightMapFile, RoundTrip) {
  ScratchDir dir;
  const std::string name = dir.Path("map.dat");
  const Real heights[] = {20.0f, 0.5f, -1e-7f, -12.25f, 1.23456f, 1000.5f, 2.5e7f};
  HeightMapWriter writer(name);
  writer.WriteInteger(7);
  writer.WriteInteger(1);
  for (Real h : heights) writer.WriteReal(h);
  writer.Close();

  EXPECT_EQ(dir.Get("map.dat"),
            " 7 \r\n 1 \r\n 20.0000\r\n  0.5000\r\n -0.0000\r\n-12.2500\r\n  1.2346\r\n"
            "%1000.5000\r\n%2.5000000E+07\r\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"map.dat"});

  HeightMapReader reader(name);
  EXPECT_EQ(reader.ReadInteger(), 7);
  EXPECT_EQ(reader.ReadInteger(), 1);
  // "-0.0000" reads as 0; the "%" forms read as their values.
  const float expected[] = {20.0f, 0.5f, 0.0f, -12.25f, 1.2346f, 1000.5f, 2.5e7f};
  for (float e : expected) {
    const Real v = reader.ReadReal();
    EXPECT_EQ(v.bits(), Real(e).bits()) << "expected " << e << ", read " << v.value();
  }
}

TEST(HeightMapFile, WriterNotClosedLeavesEarlierFile) {
  ScratchDir dir;
  dir.Put("map.dat", "earlier");
  {
    HeightMapWriter writer(dir.Path("map.dat"));
    writer.WriteInteger(2);
    writer.WriteReal(1.0f);
  }
  EXPECT_EQ(dir.Get("map.dat"), "earlier");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"map.dat"});
}

TEST(HeightMapReader, AcceptsFormsOfOtherEditors) {
  ScratchDir dir;
  // LF-only line ends, a blank line between items, tabs and blanks before
  // and after numbers, a leading zero and "+".
  dir.Put("m", "2\n\t002   \n\n  -0.5000\r\n0.25 \n+3\n-.5\n");
  HeightMapReader reader(dir.Path("m"));
  EXPECT_EQ(reader.ReadInteger(), 2);
  EXPECT_EQ(reader.ReadInteger(), 2);
  EXPECT_EQ(reader.ReadReal().value(), -0.5f);
  EXPECT_EQ(reader.ReadReal().value(), 0.25f);
  EXPECT_EQ(reader.ReadReal().value(), 3.0f);
  EXPECT_EQ(reader.ReadReal().value(), -0.5f);
}

TEST(HeightMapReader, FileErrorsNameFileAndLine) {
  struct Case {
    const char* what;
    const char* content;  // nullptr: no such file
    int integers;         // read as integers first, then reals until the end
    const char* message;
  };
  const Case cases[] = {
      {"missing", nullptr, 0, "Cannot open file (No such file or directory): "},
      {"empty", "", 1, "Input past end after line 0: "},
      {"truncated", " 2 \r\n 2 \r\n  1.0000\r\n  2.0000\r\n  3.0000\r\n", 2,
       "Input past end after line 5: "},
      {"truncated mid-line", " 2 \r\n 2 \r\n  1.0000\r\n  2.0", 2, "Input past end after line 4: "},
      {"garbled height", " 2 \r\n 2 \r\n  1.0000\r\n  1.0x00\r\n", 2,
       "Bad number \"1.0x00\" at line 4: "},
      {"real as integer", " 2.5 \r\n", 1, "Bad number \"2.5\" at line 1: "},
      {"integer beyond 16 bits", " 40000 \r\n", 1, "Bad number \"40000\" at line 1: "},
      {"two numbers on a line", " 2 \r\n 1 \r\n  1.0000  2.0000\r\n", 2,
       "Bad number \"1.0000  2.0000\" at line 3: "},
      {"bytes of a binary file", " 2 \r\n 2 \r\n\x01\x7F\xFF\xFE 1\r\n", 2,
       "Bad number \"???? 1\" at line 3: "},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string name = dir.Path("map.dat");
    if (c.content) dir.Put("map.dat", c.content);
    try {
      HeightMapReader reader(name);
      for (int i = 0; i < c.integers; ++i) reader.ReadInteger();
      for (int i = 0; i < 10; ++i) reader.ReadReal();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::FileError) << c.what;
      EXPECT_EQ(e.what(), c.message + name) << c.what;
    }
  }
}

}  // namespace
}  // namespace fx
