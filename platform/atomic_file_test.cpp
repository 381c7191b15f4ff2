// A committed file takes the name's place whatever stood there: nothing, an
// earlier file (its other names keep it), a link; a directory of that name
// is an error that leaves it as it was. No temporary file is left.
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform_error.hpp"

namespace fx {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Save(const fs::path& p, const std::string& text) {
  AtomicFile file(p.string());
  file.Write(text);
  file.Commit();
}

TEST(AtomicFile, TakesTheNamesPlaceAndLeavesNothingElse) {
  const fs::path dir = fs::temp_directory_path() / ("fx-atomic-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "taken");
  std::ofstream(dir / "taken" / "inside") << "kept";
  Save(dir / "new", "first");
  EXPECT_EQ(Contents(dir / "new"), "first");
  fs::create_hard_link(dir / "new", dir / "other name");
  Save(dir / "new", std::string(100000, 'x'));  // over a file, in more than one write
  EXPECT_EQ(Contents(dir / "new"), std::string(100000, 'x'));
  EXPECT_EQ(Contents(dir / "other name"), "first");
  fs::create_symlink("other name", dir / "link");
  Save(dir / "link", "second");
  EXPECT_FALSE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(Contents(dir / "link"), "second");
  EXPECT_EQ(Contents(dir / "other name"), "first");
  EXPECT_THROW(Save(dir / "taken", "third"), PlatformError);
  EXPECT_EQ(Contents(dir / "taken" / "inside"), "kept");
  int names = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    ++names;
    EXPECT_NE(entry.path().filename().string().rfind(".tmp", 0), 0u) << entry.path();
  }
  EXPECT_EQ(names, 4);  // new, other name, link, taken
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fx
