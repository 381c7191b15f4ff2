#include "relief/scene/normals.hpp"

#include "relief/scene/grid_phase.hpp"

namespace fx {

PlaneCoefficients PlaneThroughPoints(Real x1, Real y1, Real z1, Real x2, Real y2, Real z2,
                                     Real x3, Real y3, Real z3) {
  Real A = (z2 - z3) * y1 + (z3 - z1) * y2 + (z1 - z2) * y3;
  Real B = (x2 - x3) * z1 + (x3 - x1) * z2 + (x1 - x2) * z3;
  Real C = (y2 - y3) * x1 + (y3 - y1) * x2 + (y1 - y2) * x3;
  Real D = (z2 * y3 - y2 * z3) * x1 + (z3 * x2 - z2 * x3) * y1 + (x3 * y2 - x2 * y3) * z1;
  const Real n = Sqrt(A * A + B * B + C * C);
  A = A / n;
  B = B / n;
  C = C / n;
  D = D / n;
  return PlaneCoefficients{A, B, C, D};
}

namespace {

// The plane through three grid points, each standing for (c, H(c, r), r).
PlaneCoefficients GridPlane(const ReliefScene& s, Int16 c1, Int16 r1, Int16 c2, Int16 r2,
                            Int16 c3, Int16 r3) {
  return PlaneThroughPoints(c1, s.H(c1, r1), r1, c2, s.H(c2, r2), r2, c3, s.H(c3, r3), r3);
}

void Store(VectorGrid& g, Int16 j, Int16 i, const PlaneCoefficients& p) {
  g.x(j, i) = p.A;
  g.y(j, i) = p.B;
  g.z(j, i) = p.C;
}

DotPixel DotPixelAt(const ReliefScene& s, Int16 j, Int16 i) {
  return DotPixel{RoundToInt16(s.SX(j, i)).value(), RoundToInt16(s.SY(j, i)).value()};
}

}  // namespace

GridRows PolyVectRows(const ReliefScene& s) {
  const Int16 last_row = s.NY - 1, last_column = s.NX - 1;
  return GridRows{1, last_row, 1, last_column, 1, s.NY, 2};
}

DotPixel PolyVectStep(ReliefScene& s, Int16 j, Int16 i) {
  Store(s.FacetA, j, i, GridPlane(s, j - 1, i - 1, j - 1, i, j, i - 1));
  Store(s.FacetB, j, i, GridPlane(s, j, i, j, i - 1, j - 1, i));
  return DotPixelAt(s, j, i);
}

GridRows TopVectRows(const ReliefScene& s) {
  const Int16 last_row = s.NY - 2, last_column = s.NX - 2;
  return GridRows{1, last_row, 1, last_column, 2, s.NY, 3};
}

DotPixel TopVectStep(ReliefScene& s, Int16 j, Int16 i) {
  const VectorGrid& A = s.FacetA;
  const VectorGrid& B = s.FacetB;
  // The six triangles that have (j, i) as a corner.
  const auto sum = [&](const ReliefGrid VectorGrid::*q) {
    return Real((B.*q)(j, i) + (A.*q)(j + 1, i) + (B.*q)(j + 1, i) + (A.*q)(j, i + 1) +
                (B.*q)(j, i + 1) + (A.*q)(j + 1, i + 1));
  };
  Vec3 S{sum(&VectorGrid::x), sum(&VectorGrid::y), sum(&VectorGrid::z)};
  DivideByLength(S);
  s.VertexNormal.x(j, i) = S.x;
  s.VertexNormal.y(j, i) = S.y;
  s.VertexNormal.z(j, i) = S.z;
  return DotPixelAt(s, j, i);
}

void GetPolyVect(ReliefScene& s, Machine& machine) {
  VisitGrid(machine, PolyVectRows(s), [&](Int16 j, Int16 i) { return PolyVectStep(s, j, i); });
}

void GetTopVect(ReliefScene& s, Machine& machine) {
  VisitGrid(machine, TopVectRows(s), [&](Int16 j, Int16 i) { return TopVectStep(s, j, i); });
}

}  // namespace fx
