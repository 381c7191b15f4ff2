#include "machine/graphics_screen.hpp"

#include <algorithm>
#include <cstdlib>

namespace fx {

// The standard palette, the codes that colour numbers 0-15 show after
// SetGraphicsMode: what the machine's graphics initialisation loads into its
// sixteen palette registers. The image and height programs never set a
// palette, so their pictures show these. A colour number is stored one bit
// per plane, blue (bit 0), red (bit 1), green (bit 2) and intensity (bit 3);
// the three colour bits name the primaries present. Without the fourth bit a
// present primary is at full level 15 (1 blue, 2 red, 4 green, 7 white);
// with it, at level 10, so 9-15 are the dim forms of 1-7 and 15 is light
// grey. Colour 8 is a middle grey at level 7, and 0 black. Codes are 0xGRB,
// the order of the palette registers.
const std::array<int, 16> kStandardPalette = [] {
  std::array<int, 16> p{};
  for (int n = 1; n < 16; ++n) {
    const int on = n == 8 ? 7 : n < 8 ? 15 : 10;
    const int primaries = n == 8 ? 7 : n & 7;
    const int b = (primaries & 1) ? on : 0;
    const int r = (primaries & 2) ? on : 0;
    const int g = (primaries & 4) ? on : 0;
    p[n] = g << 8 | r << 4 | b;
  }
  return p;
}();

Rgb PaletteCodeToRgb(int code) {
  const auto level = [](int v) { return static_cast<uint8_t>((v & 15) * 17); };
  return Rgb{level(code >> 4), level(code >> 8), level(code)};
}

GraphicsScreen::GraphicsScreen(int width, int height)
    : width_(width), height_(height), row_bytes_((width + 7) / 8) {
  for (auto& p : planes_) p.resize(static_cast<size_t>(row_bytes_) * static_cast<size_t>(height_));
  SetGraphicsMode();
}

void GraphicsScreen::SetGraphicsMode() {
  palette_ = kStandardPalette;
  ClearGraphics();
}

void GraphicsScreen::ClearGraphics() {
  ++changes_;
  for (auto& p : planes_) std::fill(p.begin(), p.end(), 0);
}

void GraphicsScreen::SetPixel(int x, int y, int colour) {
  if (!OnScreen(x, y)) return;
  ++changes_;
  SetPlaneBits(planes_, static_cast<size_t>(y) * row_bytes_ + x / 8, static_cast<uint8_t>(0x80 >> (x % 8)),
               colour);
}

void PackedRow::Reset(int pixels) {
  pixels_ = pixels;
  for (auto& p : planes_) p.assign(static_cast<size_t>((pixels + 7) / 8), 0);
}

void GraphicsScreen::SetRow(int y, int count, const PackedRow& row) {
  const int n = std::min(count, width_);
  if (n <= 0 || !OnScreen(0, y)) return;
  ++changes_;
  const size_t start = static_cast<size_t>(y) * row_bytes_;
  const size_t whole = static_cast<size_t>(n / 8);
  // The pixels of a last byte that the row only begins; the rest of it keeps
  // what the screen has.
  const auto mask = static_cast<uint8_t>(0xFF00 >> (n % 8));
  for (int p = 0; p < kPlaneCount; ++p) {
    uint8_t* to = planes_[p].data() + start;
    const uint8_t* from = row.planes_[p].data();
    std::copy(from, from + whole, to);
    if (mask != 0) to[whole] = static_cast<uint8_t>((to[whole] & ~mask) | (from[whole] & mask));
  }
}

int GraphicsScreen::GetPixel(int x, int y) const {
  if (!OnScreen(x, y)) return 0;
  const size_t index = static_cast<size_t>(y) * row_bytes_ + x / 8;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  int colour = 0;
  for (int p = 0; p < kPlaneCount; ++p) {
    if (planes_[p][index] & bit) colour |= 1 << p;
  }
  return colour;
}

void GraphicsScreen::FillBox(int x1, int y1, int x2, int y2, int colour) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), width_ - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), height_ - 1);
  if (left > right || top > bottom) return;
  ++changes_;
  // A plane byte at a time: within the box's columns (the mask) each byte
  // takes the colour's bit of its plane, outside them it keeps its own,
  // which is what SetPixel does to each of its pixels.
  const int first = left / 8, last = right / 8;
  const auto first_mask = static_cast<uint8_t>(0xFF >> (left % 8));
  const auto last_mask = static_cast<uint8_t>(0xFF << (7 - right % 8));
  for (int p = 0; p < kPlaneCount; ++p) {
    const uint8_t bits = (colour & (1 << p)) ? 0xFF : 0x00;
    for (int y = top; y <= bottom; ++y) {
      uint8_t* row = planes_[p].data() + static_cast<size_t>(y) * row_bytes_;
      for (int b = first; b <= last; ++b) {
        uint8_t mask = 0xFF;
        if (b == first) mask &= first_mask;
        if (b == last) mask &= last_mask;
        row[b] = static_cast<uint8_t>((row[b] & ~mask) | (bits & mask));
      }
    }
  }
}

void GraphicsScreen::DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (y1 == y2) {  // the common case of span filling: clip, then one run
    FillBox(x1, y1, x2, y2, colour);
    return;
  }
  // Bresenham over the whole line; points off the screen are dropped.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    SetPixel(x, y, colour);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

void GraphicsScreen::SetPalette(int colour, int code) {
  ++changes_;
  palette_[colour & 15] = code & 0xFFF;
}

std::array<int, 16> GreyPalette() {
  std::array<int, 16> p = kStandardPalette;
  for (int i = 1; i <= 15; ++i) p[i] = i * 0x111;
  return p;
}

}  // namespace fx
