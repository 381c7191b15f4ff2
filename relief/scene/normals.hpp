#pragma once
// Facet normals of the two triangles of every cell, and the smoothed
// normals at the inner grid points.
#include "computer/machine.hpp"
#include "relief/scene/grid_phase.hpp"
#include "relief/scene/relief_scene.hpp"

namespace fx {

// A·x + B·y + C·z + D = 0 with (A, B, C) of length 1.
struct PlaneCoefficients {
  Real A, B, C, D;
};

// The plane through three points; (A, B, C) points to the side of
// (second − first) × (third − first). Three points on one line divide by 0.
PlaneCoefficients PlaneThroughPoints(Real x1, Real y1, Real z1, Real x2, Real y2, Real z2,
                                     Real x3, Real y3, Real z3);

// FacetA and FacetB of every cell (j, i), j = 1..NX−1, i = 1..NY−1; a dot
// in colour 2 at each cell's grid point.
void GetPolyVect(ReliefScene& s, Machine& machine);
// Its rows, and its step: the facets of cell (j, i), stored; the dot at its
// grid point.
GridRows PolyVectRows(const ReliefScene& s);
DotPixel PolyVectStep(ReliefScene& s, Int16 j, Int16 i);

// VertexNormal of every inner grid point from its six triangles; a dot in
// colour 3 at each.
void GetTopVect(ReliefScene& s, Machine& machine);
// Its rows, and its step: the vertex normal of grid point (j, i), stored;
// the dot at it.
GridRows TopVectRows(const ReliefScene& s);
DotPixel TopVectStep(ReliefScene& s, Int16 j, Int16 i);

}  // namespace fx
