#pragma once
// Filling a triangle of screen pixels row by row: the spans that its edges
// touch, walked with 16-bit integer steps, and the grey level of a light
// intensity.
#include "common/graphics_screen.hpp"
#include "relief/relief_scene.hpp"

namespace fx {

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

// Fills the current triangle's spans in the colour of intensity I, on the
// screen or on a DrawList that records the lines for later.
template <class Canvas>
void FillTriangleFlat(const SpanTable& s, Canvas& screen, Real I);

// The rows of the current triangle that lie on the screen: the first and
// the last.
inline Int16 FirstScreenRow(const SpanTable& s) { return s.RowMin < 0 ? Int16(0) : s.RowMin; }
inline Int16 LastScreenRow(const SpanTable& s) {
  return s.RowMax > kSpanRows - 1 ? Int16(kSpanRows - 1) : s.RowMax;
}

}  // namespace fx
