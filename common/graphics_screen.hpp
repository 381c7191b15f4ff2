#pragma once
// The graphics screen: 640 x 400 pixels of colour numbers 0-15, kept as the
// machine keeps them, four bit planes of 80 bytes a row, so that a plane can
// be saved exactly as it is.
#include <array>
#include <cstdint>

namespace fx {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr int kPlaneBytes = kScreenWidth / 8 * kScreenHeight;  // 32000
inline constexpr int kPlaneCount = 4;

enum class Plane { Blue = 0, Red = 1, Green = 2, Intensity = 3 };  // colour bit

using PlaneBytes = std::array<uint8_t, kPlaneBytes>;

class GraphicsScreen {
 public:
  GraphicsScreen();

  // Screen code 88, colour mode 3: 16 colours, the standard palette.
  void SetGraphicsMode();
  void ClearGraphics();  // every pixel colour 0

  // Off the screen a pixel is ignored.
  void SetPixel(int x, int y, int colour);
  int GetPixel(int x, int y) const;
  // Corners in either order, both included, clipped to the screen.
  void FillBox(int x1, int y1, int x2, int y2, int colour);
  // A straight line, clipped to the screen.
  void DrawLine(int x1, int y1, int x2, int y2, int colour);

  // A 12-bit palette code: green, red and blue intensities 0-15 (0xGRB).
  void SetPalette(int colour, int code);
  int PaletteCode(int colour) const { return palette_[colour & 15]; }

  const PlaneBytes& plane(Plane p) const { return planes_[static_cast<int>(p)]; }

 private:
  std::array<PlaneBytes, kPlaneCount> planes_;
  std::array<int, 16> palette_;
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
