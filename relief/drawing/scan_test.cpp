/*
 * Checks the scan conversion from single edges up to filled pixels. Edges are walked alone first,
 * through a helper that prepares the rows, then whole triangles are set up and one is drawn on a
 * real screen. The last test pins the steps from intensity to colour at their exact
 * single-precision boundaries.
 */
#include "relief/drawing/scan.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/platform_error.hpp"

namespace fx {
namespace {

using Span = std::pair<int, int>;

// The spans of rows first..last after walking one edge over fresh rows.
std::vector<Span> Walk(int Xa, int Ya, int Xb, int Yb, int first, int last) {
  SpanTable s;
  // WalkEdge only widens, so the rows need the same inverted start that SetUpTriangle gives them.
  for (int y = first; y <= last; ++y) s.SpanLeft[y] = 639, s.SpanRight[y] = 0;
  WalkEdge(s, Xa, Ya, Xb, Yb);
  std::vector<Span> spans;
  for (int y = first; y <= last; ++y) spans.emplace_back(s.SpanLeft[y].value(), s.SpanRight[y].value());
  return spans;
}

TEST(ReliefScan, WalkEdgeTouchesOnePointPerMajorStep) {
  // (0, 0), (1, 0), (2, 1), (3, 1)
  EXPECT_EQ(Walk(0, 0, 3, 1, 0, 1), (std::vector<Span>{{0, 1}, {2, 3}}));
  // The same edge named from its other end must touch the same pixels.
  EXPECT_EQ(Walk(3, 1, 0, 0, 0, 1), (std::vector<Span>{{0, 1}, {2, 3}}));
  const std::vector<Span> column = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  // With equal x the walk starts at the second point named, so these two cases step y up and down
  // in turn.
  EXPECT_EQ(Walk(5, 3, 5, 0, 0, 3), column);
  EXPECT_EQ(Walk(5, 0, 5, 3, 0, 3), column);
  // Steep: one point in every row.
  EXPECT_EQ(Walk(0, 0, 2, 5, 0, 5),
            (std::vector<Span>{{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}, {2, 2}}));
  // Rows off the screen are passed over; x is not clipped.
  EXPECT_EQ(Walk(-3, -2, 700, 1, 0, 1), (std::vector<Span>{{349, 582}, {583, 700}}));
}

TEST(ReliefScan, AnEdgeLongerThan16BitsOverflows) {
  SpanTable s;
  try {
    // Both ends fit in 16 bits, but their distance, 40000, exceeds 32767, so the subtraction for
    // dx raises the error before any span is touched.
    WalkEdge(s, -20000, 0, 20000, 0);
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Overflow);
  }
}

TEST(ReliefScan, SetUpTriangleFindsTheRowsAndTheirSpans) {
  SpanTable s;
  SetUpTriangle(s, 10, 5, 2, 9, 20, 7);
  EXPECT_EQ(s.RowMin.value(), 5);
  EXPECT_EQ(s.RowMax.value(), 9);
  // The edge to (2, 9) is flat enough to touch two pixels in row 5, x = 9 and 10, so the span
  // begins left of the corner itself.
  EXPECT_EQ(s.SpanLeft[5].value(), 9);
  EXPECT_EQ(s.SpanRight[5].value(), 12);
  EXPECT_EQ(s.SpanLeft[9].value(), 2);
  EXPECT_EQ(s.SpanRight[7].value(), 20);

  SetUpTriangle(s, 30, 3, 12, 3, 17, 3);  // one row
  EXPECT_EQ(s.RowMin.value(), 3);
  EXPECT_EQ(s.RowMax.value(), 3);
  EXPECT_EQ(s.SpanLeft[3].value(), 12);
  EXPECT_EQ(s.SpanRight[3].value(), 30);

  // The first triangle left 7..17 in row 6 of this table; without the reset in SetUpTriangle that
  // span would survive, as a walk cannot narrow it.
  SetUpTriangle(s, 8, 6, 8, 6, 8, 6);  // one pixel
  EXPECT_EQ(s.SpanLeft[6].value(), 8);
  EXPECT_EQ(s.SpanRight[6].value(), 8);
}

TEST(ReliefScan, OnlyScreenRowsAreSetAndFilled) {
  SpanTable s;
  GraphicsScreen screen;
  // Corners lie above, below and to both sides of the screen: RowMin and RowMax keep the true
  // rows, while only rows 0..399 are indexed.
  SetUpTriangle(s, 320, -50, -100, 450, 800, 450);
  EXPECT_EQ(s.RowMin.value(), -50);
  EXPECT_EQ(s.RowMax.value(), 450);
  FillTriangleFlat(s, screen, Real::FromBits(0x3E19999A));  // 0.15: colour 2
  EXPECT_EQ(screen.GetPixel(320, 0), 2);
  EXPECT_EQ(screen.GetPixel(0, 399), 2);
  EXPECT_EQ(screen.GetPixel(639, 399), 2);
  // In row 0 the triangle is still narrow, around x = 320, so the corner pixel stays unpainted.
  EXPECT_EQ(screen.GetPixel(0, 0), 0);
}

TEST(ReliefScan, IntensityToColourDividesByTheSumOfTheLightTerms) {
  const struct {
    uint32_t bits;
    int colour;
  } cases[] = {
      {0x3D4CCCCD, 1},   // 0.05
      {0x3E19999A, 2},   // 0.15
      {0x3F800000, 13},  // 1.0
      {0x3F933333, 14},  // 1.15, just below the divisor
      {0x3F933334, 15},  // the divisor
      {0x3FA66666, 15},  // 1.3, cut from 16
      {0x00000000, 1},
      {0xBE4CCCCD, -2},  // -0.2: no lower bound
  };
  // For example 1.0 / 1.15 * 14 is 12.17, floored to 12, plus 1 gives 13.
  for (const auto& c : cases) {
    EXPECT_EQ(IntensityToColour(Real::FromBits(c.bits)).value(), c.colour) << std::hex << c.bits;
  }
  EXPECT_EQ(ScreenColour(-2), 0);
  EXPECT_EQ(ScreenColour(7), 7);
}

}  // namespace
}  // namespace fx
