#pragma once
// The whole state of one relief run: the parameters of the dialogue, the
// height grid and everything computed from it. One instance lives for the
// run; it is created with every value 0 and nothing in it grows afterwards.
// The drawing only reads it: the spans of the triangle being drawn belong to
// the drawing (relief/drawing/scan.hpp).
#include <array>
#include <string>

#include "machine/arith.hpp"
#include "machine/checked_grid.hpp"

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

struct ReliefScene {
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

// The unit vector of the light L reflected about the unit normal N, with
// NL = N·L as stored.
inline Vec3 Reflection(const Vec3& N, const Vec3& L, Real NL) {
  Vec3 R{2 * NL * N.x - L.x, 2 * NL * N.y - L.y, 2 * NL * N.z - L.z};
  DivideByLength(R);
  return R;
}

// What the answer to "Simple" decides. Any answer but 0 draws each triangle
// in one grey; any but −1 computes the smoothed normals at the grid points
// (which the flat drawing then uses only to tell unlit triangles).
inline bool DrawsFlat(const ReliefScene& s) { return s.Simple != 0; }
inline bool SmoothsNormals(const ReliefScene& s) { return s.Simple != -1; }

}  // namespace fx
