#pragma once
// The perspective view: the eye, the point looked at and the scale give the
// view matrix; with it world points become screen positions.
#include "computer/machine.hpp"
#include "relief/scene/grid_phase.hpp"
#include "relief/scene/relief_scene.hpp"

namespace fx {

struct ScreenPosition {
  Real sx, sy;
};

// Builds ViewMatrix from the eye, the point looked at, Hp and ViewUnit.
void SetUpView(ReliefScene& s);

// The unrounded screen position of a world point.
ScreenPosition ProjectPoint(const ReliefScene& s, Real x, Real y, Real z);

// The wire-frame box between the two corners, in colour 5.
void DrawBoundingBox(const ReliefScene& s, GraphicsScreen& screen, Real x0, Real x1, Real y0,
                     Real y1, Real z0, Real z1);

// Projects every grid point into SX and SY and shows it as a dot in colour 1.
void GetCoord(ReliefScene& s, Machine& machine);
// Its rows, and its step at grid point (j, i).
GridRows GetCoordRows(const ReliefScene& s);
DotPixel GetCoordStep(ReliefScene& s, Int16 j, Int16 i);

}  // namespace fx
