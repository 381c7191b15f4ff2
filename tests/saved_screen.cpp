/*
 * Reads all the plane files into memory at construction, so that each later pixel query only
 * gathers one bit from every plane.
 */
#include "tests/saved_screen.hpp"

#include "machine/plane_file.hpp"
#include "platform/whole_file.hpp"

namespace fx::testing {

SavedScreen::SavedScreen(const std::filesystem::path& dir) {
  for (int p = 0; p < kPlaneCount; ++p) {
    const char* name = kPlaneFiles[static_cast<size_t>(p)].name;
    planes_[static_cast<size_t>(p)] = ReadWholeFile(dir / name);
    const size_t size = planes_[static_cast<size_t>(p)].size();
    // Only the first wrong size is kept, and it makes Colour answer 0 before indexing a short
    // plane.
    if (size != static_cast<size_t>(kPlaneFileSize) && problem_.empty()) {
      problem_ = std::string(name) + " is " + std::to_string(size) + " bytes";
    }
  }
}

int SavedScreen::Colour(int x, int y) const {
  if (!problem_.empty()) return 0;
  // Pixel (10, 2), 640 wide: byte 2 * 80 + 1 = 161 after the header, mask 0x20.
  const size_t at = sizeof(PlaneFileHeader) + static_cast<size_t>(y * (kScreenWidth / 8) + x / 8);
  int colour = 0;
  for (int p = 0; p < kPlaneCount; ++p) {
    const auto byte = static_cast<unsigned char>(planes_[static_cast<size_t>(p)][at]);
    if (byte & (0x80 >> (x % 8))) colour |= 1 << p;
  }
  return colour;
}

}  // namespace fx::testing
