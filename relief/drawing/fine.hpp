#pragma once
// Fine drawing: a grey level for every pixel of a triangle from a normal
// interpolated between its corners' vertex normals, lit as in flat shading
// unless the point lies in the shadow that the height map casts.
#include <array>

#include "machine/graphics_screen.hpp"
#include "relief/scene/normals.hpp"
#include "relief/scene/relief_scene.hpp"
#include "relief/drawing/scan.hpp"

namespace fx {

// Everything about a triangle that its pixels share, computed once.
struct FineTriangle {
  Int16 c1, r1;
  Real SX1, SY1;                // first corner's unrounded screen position
  Real dX2, dX3, dZ2, dZ3;      // grid steps to corners 2 and 3
  Real dSX2, dSX3, dSY2, dSY3;  // screen steps to corners 2 and 3
  Real den;                     // their determinant, the divisor of (s, t)
  PlaneCoefficients surface;    // the triangle's plane in the world
  std::array<PlaneCoefficients, 3> normal;  // x, y, z of the normal over the screen
  Int16 c0, r0;                 // where the shadow march starts
};

// The triangle of grid corners (ck, rk) in the order the drawing of a cell
// gives them; `which` is 0 for a cell's first triangle, 1 for its second.
FineTriangle PrepareFineTriangle(const ReliefScene& s, Int16 c1, Int16 r1, Int16 c2, Int16 r2,
                                 Int16 c3, Int16 r3, Int16 which);

// −1 when the surface point (X, Y, Z) is shaded from the light by a grid
// line met on the way from column c0 or row r0 toward the light, else 0.
Int16 InShadow(const ReliefScene& s, Int16 c0, Int16 r0, Real X, Real Y, Real Z);

// The unit normal at pixel (x, y), from the planes of the corners' vertex
// normals over the screen (0 where they give a normal of length 0).
Vec3 InterpolatedNormal(const FineTriangle& t, Int16 x, Int16 y);

// The intensity of the triangle's pixel (x, y).
Real FinePixelIntensity(const ReliefScene& s, const FineTriangle& t, Int16 x, Int16 y);

// Every on-screen pixel of the spans, in its own grey level, but those for
// which left_out(x, y) holds.
template <Canvas C, class LeftOut>
void DrawFineTriangleExcept(const ReliefScene& s, const SpanTable& spans, C& canvas,
                            const FineTriangle& t, LeftOut left_out) {
  const Int16 first = FirstScreenRow(spans), last = LastScreenRow(spans);
  for (Int16 y = first; y <= last; ++y) {
    const Int16 left = spans.SpanLeft[y], right = spans.SpanRight[y];
    const Int16 from = left < 0 ? Int16(0) : left;
    const Int16 to = right > kScreenWidth - 1 ? Int16(kScreenWidth - 1) : right;
    for (Int16 x = from; x <= to; ++x) {
      if (left_out(x.value(), y.value())) continue;
      const Real I = FinePixelIntensity(s, t, x, y);
      canvas.SetPixel(x.value(), y.value(), ScreenColour(IntensityToColour(I)));
    }
  }
}

// Every on-screen pixel of the spans, in its own grey level.
template <Canvas C>
void DrawFineTriangle(const ReliefScene& s, const SpanTable& spans, C& canvas,
                      const FineTriangle& t) {
  DrawFineTriangleExcept(s, spans, canvas, t, [](int, int) { return false; });
}

}  // namespace fx
