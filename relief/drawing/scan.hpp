#pragma once
// Filling a triangle of screen pixels row by row: the spans that its edges
// touch, walked with 16-bit integer steps, and the grey level of a light
// intensity.
#include <concepts>

#include "machine/arith.hpp"
#include "machine/checked_grid.hpp"
#include "machine/graphics_screen.hpp"

namespace fx {

inline constexpr int kSpanRows = 400;

// The spans of one triangle: its first and last row, and for each screen row
// between them the leftmost and rightmost column its edges touch. Each
// drawing keeps its own, and a thread that sets up triangles of its own has
// its own.
struct SpanTable {
  CheckedArray<Int16, kSpanRows> SpanLeft, SpanRight;
  Int16 RowMin, RowMax;
};

// Where the relief draws: the graphics screen itself, or a DrawList that
// records the same calls to be made on the screen later.
template <class C>
concept Canvas = requires(C canvas, int v) {
  canvas.DrawLine(v, v, v, v, v);
  canvas.SetPixel(v, v, v);
};

// RowMin, RowMax and the spans of the rows between them that are on the
// screen, from the three corners in pixels.
void SetUpTriangle(SpanTable& s, Int16 X1, Int16 Y1, Int16 X2, Int16 Y2, Int16 X3, Int16 Y3);

// Widens the spans of the screen rows that the edge from (Xa, Ya) to
// (Xb, Yb) crosses; x is not clipped.
void WalkEdge(SpanTable& s, Int16 Xa, Int16 Ya, Int16 Xb, Int16 Yb);

// The colour (1..15, no lower bound) that shows intensity I.
Int16 IntensityToColour(Real I);

// The colour number drawn for a colour: the screen has 0..15 only, and a
// colour below 0 is drawn as the least light there is, 0.
inline int ScreenColour(Int16 colour) { return colour.value() < 0 ? 0 : colour.value(); }

// The rows of the current triangle that lie on the screen: the first and
// the last.
inline Int16 FirstScreenRow(const SpanTable& s) { return s.RowMin < 0 ? Int16(0) : s.RowMin; }
inline Int16 LastScreenRow(const SpanTable& s) {
  return s.RowMax > kSpanRows - 1 ? Int16(kSpanRows - 1) : s.RowMax;
}

// Fills the current triangle's spans in the colour of intensity I.
template <Canvas C>
void FillTriangleFlat(const SpanTable& s, C& canvas, Real I) {
  const int colour = ScreenColour(IntensityToColour(I));
  const Int16 first = FirstScreenRow(s), last = LastScreenRow(s);
  for (Int16 y = first; y <= last; ++y) {
    canvas.DrawLine(s.SpanLeft[y].value(), y.value(), s.SpanRight[y].value(), y.value(), colour);
  }
}

}  // namespace fx
