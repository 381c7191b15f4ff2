#pragma once
// The screen a run saved, read straight from its four plane files: each is
// its header and then the rows of the screen, top row first, a byte for
// eight pixels with bit 7 the leftmost; plane p holds bit p of the colour
// number. Read here on its own, not through the screen's code, so that a
// fault in how the screen lays out its planes shows.
#include <array>
#include <filesystem>
#include <string>

#include "machine/graphics_screen.hpp"

namespace fx::testing {

class SavedScreen {
 public:
  explicit SavedScreen(const std::filesystem::path& dir);
  // Empty when every file is there at a plane file's size; else what is not.
  const std::string& problem() const { return problem_; }
  // The colour number of pixel (x, y); 0 when the files are not whole.
  int Colour(int x, int y) const;

 private:
  std::array<std::string, kPlaneCount> planes_;
  std::string problem_;
};

}  // namespace fx::testing
