#pragma once
// The screen as a picture an ordinary viewer opens: a PNG of the screen's
// size, of 4-bit colour numbers whose 16-entry palette is the colours the
// numbers show at that moment, with text chunks that say how it was made.
// Written beside the plane files, which stay the machine's own record of
// the screen.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/graphics_screen.hpp"

namespace fx {

// The four planes of a screen, in colour-bit order (blue, red, green, intensity).
using PlaneSet = std::array<const PlaneBytes*, kPlaneCount>;
// The palette codes (0xGRB) of colour numbers 0-15.
using PaletteCodes = std::array<int, 16>;

// One text chunk: a keyword (1-79 printable Latin-1 characters) and its
// text. Text of ASCII alone goes in a tEXt chunk, any other in an iTXt one
// (UTF-8); neither holds a zero byte.
struct PngText {
  std::string keyword;
  std::string text;
  friend bool operator==(const PngText&, const PngText&) = default;
};

// The whole PNG file for a 640 x 400 screen given by its planes and palette codes.
std::string PngFileBytes(const PlaneSet& planes, const PaletteCodes& palette);
// The same for the screen as it stands, at its size, with the palette in effect.
std::string PngFileBytes(const GraphicsScreen& screen, const std::vector<PngText>& text = {});

// Writes the screen's PNG under a temporary name and puts it in place, its
// image data deflated on every core first (host/png_deflate.hpp); a file
// error ends the run and leaves an earlier file of that name as it was.
void SaveScreenPng(const std::string& name, const GraphicsScreen& screen,
                   const std::vector<PngText>& text = {});

// A PNG as read back, for checking what was written: one palette index per
// pixel (row by row from the top) and the palette's colours.
struct PngPicture {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  bool indexed = false;  // palette colour type
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;  // width * height indices
  std::vector<PngText> text;    // the text chunks, in file order
};

// Reads an indexed PNG file; anything else, or a damaged file, raises the file error.
PngPicture ReadPngFile(const std::string& name);

}  // namespace fx
