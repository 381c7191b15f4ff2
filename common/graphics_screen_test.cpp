#include "common/graphics_screen.hpp"

#include <gtest/gtest.h>

namespace fx {
namespace {

int CountColour(const GraphicsScreen& s, int colour) {
  int n = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) n += s.GetPixel(x, y) == colour;
  return n;
}

TEST(GraphicsScreenTest, PixelSetsOneBitInEachPlaneOfItsColour) {
  GraphicsScreen s;
  s.SetPixel(9, 1, 0b1010);  // red and intensity
  const int byte = 1 * 80 + 1;
  EXPECT_EQ(s.plane(Plane::Blue)[byte], 0);
  EXPECT_EQ(s.plane(Plane::Red)[byte], 0x40);  // bit 7 is the leftmost pixel of the byte
  EXPECT_EQ(s.plane(Plane::Green)[byte], 0);
  EXPECT_EQ(s.plane(Plane::Intensity)[byte], 0x40);
  s.SetPixel(9, 1, 0b0101);  // overwriting clears the other bits
  EXPECT_EQ(s.plane(Plane::Red)[byte], 0);
  EXPECT_EQ(s.GetPixel(9, 1), 5);
  s.SetPixel(-1, 0, 15);
  s.SetPixel(640, 0, 15);
  s.SetPixel(0, 400, 15);
  EXPECT_EQ(CountColour(s, 15), 0);  // off the screen: ignored
}

TEST(GraphicsScreenTest, BoxTakesCornersInEitherOrderAndClips) {
  GraphicsScreen s;
  s.FillBox(0, 0, -1, 9, 15);  // the backdrop of a zero-width picture: column 0
  EXPECT_EQ(CountColour(s, 15), 10);
  EXPECT_EQ(s.GetPixel(0, 9), 15);
  s.ClearGraphics();
  s.FillBox(700, 450, 630, 390, 3);
  EXPECT_EQ(CountColour(s, 3), 10 * 10);
  s.FillBox(5, 5, 5, 5, 7);
  EXPECT_EQ(s.GetPixel(5, 5), 7);
}

TEST(GraphicsScreenTest, LineIsClippedNotWrapped) {
  GraphicsScreen s;
  s.DrawLine(-10, 5, 700, 5, 2);  // a row span reaching past both sides
  EXPECT_EQ(CountColour(s, 2), 640);
  s.ClearGraphics();
  s.DrawLine(630, 390, 650, 410, 4);  // a diagonal leaving the corner
  EXPECT_EQ(CountColour(s, 4), 10);
  s.ClearGraphics();
  s.DrawLine(3, 0, 0, 3, 6);
  EXPECT_EQ(CountColour(s, 6), 4);
  EXPECT_EQ(s.GetPixel(0, 3), 6);
}

TEST(GraphicsScreenTest, GraphicsModeRestoresTheStandardPalette) {
  GraphicsScreen s;
  s.SetPalette(3, 3 * 273);
  EXPECT_EQ(s.PaletteCode(3), 0x333);
  s.SetGraphicsMode();
  EXPECT_EQ(s.PaletteCode(3), kStandardPalette[3]);
  EXPECT_EQ(kStandardPalette[0], 0x000);
  EXPECT_EQ(kStandardPalette[15], 0xFFF);
  const Rgb grey = PaletteCodeToRgb(8 * 273);
  EXPECT_EQ(grey.r, 136);
  EXPECT_EQ(grey.g, 136);
  EXPECT_EQ(grey.b, 136);
}

}  // namespace
}  // namespace fx
