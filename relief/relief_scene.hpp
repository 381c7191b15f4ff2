#pragma once
// The whole state of one relief run: the parameters of the dialogue, the
// height grid and everything computed from it, and (from SpanTable) the span
// tables of the triangle being drawn. One instance lives for the run; it is
// created with every value 0 and nothing in it grows afterwards.
#include <array>
#include <string>

#include "common/arith.hpp"
#include "common/checked_grid.hpp"

namespace fx {

// Grid points per side that the renderer keeps (indices 0..100).
inline constexpr int kReliefGridSize = 101;
using ReliefGrid = CheckedGrid<Real, kReliefGridSize, kReliefGridSize>;

// A vector at every grid point, kept as one grid per component.
struct VectorGrid {
  ReliefGrid x, y, z;
};

// A vector of three stored components.
struct Vec3 {
  Real x, y, z;
};

// Rows of the view matrix: the world x, y and z and the constant 1.
enum ViewRow { kRowX = 0, kRowY = 1, kRowZ = 2, kRowOne = 3 };
// Its columns: horizontal and vertical screen coordinate, depth.
enum ViewColumn { kHorizontal = 0, kVertical = 1, kDepth = 2 };

inline constexpr int kSpanRows = 400;

// The spans of one triangle: its first and last row, and for each screen row
// between them the leftmost and rightmost column its edges touch. The scene
// holds the one the drawing uses; a thread that sets up triangles of its
// own keeps its own.
struct SpanTable {
  CheckedArray<Int16, kSpanRows> SpanLeft, SpanRight;
  Int16 RowMin, RowMax;
};

struct ReliefScene : SpanTable {
  std::string FileName;
  Real LtX, LtY, LtZ;
  Int16 SgnX, SgnZ;
  Real Xfrom, Yfrom, Zfrom;
  Real Xat, Yat, Zat;
  Real Hp;
  Int16 Simple;
  Int16 PhaseCount;
  Real ViewUnit;

  Int16 NX, NY;
  Real Hmax;
  ReliefGrid H;
  ReliefGrid SX, SY;
  VectorGrid FacetA, FacetB;
  VectorGrid VertexNormal;
  std::array<std::array<Real, 3>, 4> ViewMatrix{};
};

// Dot product, evaluated left to right in extended precision.
inline Ext Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Each component divided by the unrounded length; a length of 0 is a
// division by zero.
inline void DivideBy(Vec3& v, Ext length) {
  v.x = v.x / length;
  v.y = v.y / length;
  v.z = v.z / length;
}
inline void DivideByLength(Vec3& v) { DivideBy(v, Sqrt(Dot(v, v))); }

inline Vec3 Light(const ReliefScene& s) { return Vec3{s.LtX, s.LtY, s.LtZ}; }

}  // namespace fx
