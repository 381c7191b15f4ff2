#include "platform/regular_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fx {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, OpensOnlyARegularFileAndNeverWaits) {
  std::string pattern = (fs::temp_directory_path() / "fx-regular-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "plain") << "some text";
  fs::create_symlink("plain", dir / "link");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // no writer: an open for reading would wait
  fs::create_symlink("/dev/zero", dir / "zero");
  struct Case {
    const char* name;
    const char* reason;  // "" when opened
  };
  const Case cases[] = {
      {"plain", ""},
      {"link", ""},
      {"fifo", "Not a regular file"},
      {"zero", "Not a regular file"},
      {".", "Is a directory"},
      {"absent", "No such file or directory"},
  };
  for (const Case& c : cases) {
    RegularFileStream in((dir / c.name).string());
    EXPECT_EQ(in.opened().ok() ? "" : in.opened().reason(), c.reason) << c.name;
    if (in.opened().ok()) {
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "some text") << c.name;
    } else {
      EXPECT_TRUE(in.fail()) << c.name;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fx
