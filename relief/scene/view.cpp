#include "relief/scene/view.hpp"

#include <array>

#include "relief/scene/grid_phase.hpp"

namespace fx {

void SetUpView(ReliefScene& s) {
  const Real a = s.Xfrom - s.Xat, b = s.Yfrom - s.Yat, c = s.Zfrom - s.Zat;
  const Real r1 = Sqrt(a * a + c * c);
  const Real r2 = Sqrt(a * a + b * b + c * c);
  const Real u = c / r1, v = -a / r1, w = r1 / r2, sn = b / r2, k = s.ViewUnit / s.Hp;
  auto& M = s.ViewMatrix;
  M[kRowX] = {u, v * sn, k * v * w};
  M[kRowY] = {Real(0), w, -k * sn};
  M[kRowZ] = {v, -u * sn, -k * u * w};
  M[kRowOne] = {-s.Xfrom * u - v * s.Zfrom,
                -s.Xfrom * v * sn - w * s.Yfrom + u * s.Zfrom * sn,
                k * (-s.Xfrom * v * w + sn * s.Yfrom + u * s.Zfrom * w) - s.ViewUnit};
}

ScreenPosition ProjectPoint(const ReliefScene& s, Real x, Real y, Real z) {
  const auto& M = s.ViewMatrix;
  const Real W = x * M[kRowX][kDepth] + y * M[kRowY][kDepth] + z * M[kRowZ][kDepth] +
                 M[kRowOne][kDepth] + s.ViewUnit;
  const Real Xp = (x * M[kRowX][kHorizontal] + y * M[kRowY][kHorizontal] +
                   z * M[kRowZ][kHorizontal] + M[kRowOne][kHorizontal]) / W;
  const Real Yp = (x * M[kRowX][kVertical] + y * M[kRowY][kVertical] + z * M[kRowZ][kVertical] +
                   M[kRowOne][kVertical]) / W;
  return ScreenPosition{Xp * 200 + 320, 200 - Yp * 200};
}

void DrawBoundingBox(const ReliefScene& s, GraphicsScreen& screen, Real x0, Real x1, Real y0,
                     Real y1, Real z0, Real z1) {
  const std::array<Vec3, 8> corner = {{
      {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0},
      {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0},
  }};
  std::array<ScreenPosition, 8> p;
  for (int n = 0; n < 8; ++n) p[n] = ProjectPoint(s, corner[n].x, corner[n].y, corner[n].z);
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) {
    const ScreenPosition& a = p[e[0]];
    const ScreenPosition& b = p[e[1]];
    screen.DrawLine(RoundToInt16(a.sx).value(), RoundToInt16(a.sy).value(),
                    RoundToInt16(b.sx).value(), RoundToInt16(b.sy).value(), 5);
  }
}

GridRows GetCoordRows(const ReliefScene& s) {
  const Int16 last_row = s.NY - 1, last_column = s.NX - 1;
  return GridRows{0, last_row, 0, last_column, 1, s.NY, 1};
}

DotPixel GetCoordStep(ReliefScene& s, Int16 j, Int16 i) {
  const ScreenPosition p = ProjectPoint(s, j, s.H(j, i), i);
  s.SX(j, i) = p.sx;
  s.SY(j, i) = p.sy;
  return DotPixel{RoundToInt16(p.sx).value(), RoundToInt16(p.sy).value()};
}

void GetCoord(ReliefScene& s, Machine& machine) {
  VisitGrid(machine, GetCoordRows(s), [&](Int16 j, Int16 i) { return GetCoordStep(s, j, i); });
}

}  // namespace fx
