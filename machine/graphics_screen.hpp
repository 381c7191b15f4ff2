#pragma once
// The graphics screen: 640 x 400 pixels of colour numbers 0-15, kept as the
// machine keeps them, four bit planes of 80 bytes a row, so that a plane can
// be saved exactly as it is. A larger or smaller screen keeps the same
// layout with rows of (width + 7) / 8 bytes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/large_pages.hpp"

namespace fx {

// The machine's own screen, the one the plane files hold.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr int kPlaneBytes = kScreenWidth / 8 * kScreenHeight;  // 32000
inline constexpr int kPlaneCount = 4;

enum class Plane { Blue = 0, Red = 1, Green = 2, Intensity = 3 };  // colour bit

using PlaneBytes = std::array<uint8_t, kPlaneBytes>;

// Four bit planes, one vector of bytes each.
using Planes = std::array<std::vector<uint8_t>, kPlaneCount>;

// The pixel at bit `bit` of byte `index` of every plane (of a row's Planes
// or a screen's): the colour's four bits, one to a plane.
template <class FourPlanes>
inline void SetPlaneBits(FourPlanes& planes, size_t index, uint8_t bit, int colour) {
  for (int p = 0; p < kPlaneCount; ++p) {
    if (colour & (1 << p)) {
      planes[p][index] |= bit;
    } else {
      planes[p][index] &= static_cast<uint8_t>(~bit);
    }
  }
}

// The leftmost pixels of a row, packed as the planes keep them, so that a
// row made on another thread reaches the screen at once (SetRow).
class PackedRow {
 public:
  // Room for pixels 0 .. pixels-1, all colour 0.
  void Reset(int pixels);
  // Pixel x (0 <= x < pixels()) gets the colour's four bits; the bytes of
  // pixels x / 8 * 8 .. x / 8 * 8 + 7 are the only ones it touches.
  void Set(int x, int colour) {
    SetPlaneBits(planes_, static_cast<size_t>(x / 8), static_cast<uint8_t>(0x80 >> (x % 8)), colour);
  }
  // Pixels x .. x + 7 (x a multiple of 8, below pixels()) get colours
  // 0-15 from the bytes of `colours`, pixel x + i from byte i: Set(x + i,
  // byte i) for each, at once. Those calls set every bit of the planes'
  // byte x / 8, bit 7 − i of plane p to bit p of byte i; that is bit p of
  // each byte, at bit 8·i, multiplied to bit 63 − i (every partial product
  // lands on a bit of its own, so none carries into another) and shifted.
  void SetEight(int x, uint64_t colours) {
    const auto index = static_cast<size_t>(x / 8);
    for (int p = 0; p < kPlaneCount; ++p) {
      planes_[p][index] = static_cast<uint8_t>((((colours >> p) & 0x0101010101010101u) * 0x8040201008040201u) >> 56);
    }
  }
  // Pixels x .. x + n − 1 (x and n multiples of 8, x + n <= pixels()) get
  // colours 0-15 from colours[0 .. n): SetEight for each eight, pixel x + i
  // from colours[i], with each plane's bytes reached through a pointer of
  // its own rather than looked up again for every byte.
  void SetColours(int x, const uint8_t* colours, int n);
  int pixels() const { return pixels_; }

 private:
  friend class GraphicsScreen;
  int pixels_ = 0;
  Planes planes_;
};

class GraphicsScreen {
 public:
  // Sides 1...16384; the default is the machine's 640 x 400.
  explicit GraphicsScreen(int width = kScreenWidth, int height = kScreenHeight);

  // Screen code 88, colour mode 3: 16 colours, the standard palette.
  void SetGraphicsMode();
  void ClearGraphics();  // every pixel colour 0

  int width() const { return width_; }
  int height() const { return height_; }
  int row_bytes() const { return row_bytes_; }  // of a plane, leftmost pixel in bit 7
  bool standard_size() const { return width_ == kScreenWidth && height_ == kScreenHeight; }

  // Off the screen a pixel is ignored.
  void SetPixel(int x, int y, int colour);
  int GetPixel(int x, int y) const;
  // Pixels 0 .. count-1 of row y (count <= row.pixels()) as SetPixel would
  // set them one by one, and clipped as it clips.
  void SetRow(int y, int count, const PackedRow& row);
  // Corners in either order, both included, clipped to the screen.
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  // A straight line, clipped to the screen.
  void DrawLine(int x1, int y1, int x2, int y2, int colour);

  // A 12-bit palette code: green, red and blue intensities 0-15 (0xGRB).
  void SetPalette(int colour, int code);
  int PaletteCode(int colour) const { return palette_[colour & 15]; }

  // height() rows of row_bytes() bytes, the top row first.
  std::span<const uint8_t> plane(Plane p) const { return planes_[static_cast<int>(p)]; }

  // The four planes as they are now, and put back: a screen kept to be
  // shown again (planes of another size are not this screen's, and ignored).
  Planes CopyPlanes() const;
  void RestorePlanes(const Planes& planes);

  // Counts the operations that may have changed a pixel or the palette, so
  // that a window onto a large screen need not compare it while it rests.
  uint64_t changes() const { return changes_; }

 private:
  bool OnScreen(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height_);
  }

  int width_;
  int height_;
  int row_bytes_;
  // In large pages: a large screen is written through from end to end.
  std::array<std::vector<uint8_t, LargePageAllocator<uint8_t>>, kPlaneCount> planes_;
  std::array<int, 16> palette_;
  uint64_t changes_ = 0;
  uint64_t cleared_at_ = 0;  // while changes_ is this, every plane is all 0
};

// The standard palette: what colour numbers 0-15 show after SetGraphicsMode.
extern const std::array<int, 16> kStandardPalette;

// 0xGRB palette code to 8-bit-per-channel red, green, blue.
struct Rgb { uint8_t r, g, b; };
Rgb PaletteCodeToRgb(int code);

// The relief's grey palette: colour 0 keeps its standard code, colours 1-15
// show grey levels 1-15.
std::array<int, 16> GreyPalette();

}  // namespace fx
