#include "relief/display_map.hpp"

#include "common/break_key.hpp"
#include "common/image_frame.hpp"
#include "relief/fine.hpp"
#include "relief/light_terms.hpp"
#include "relief/scan.hpp"

namespace fx {

void DisplayMap(ReliefScene& s, Machine& machine) {
  const Int16 last_row = s.NY - 3, last_column = s.NX - 3;
  for (Int16 i = 1; i <= last_row; ++i) {
    PrintRowCounter(machine.console, i + 3, s.NY);
    for (Int16 j = 1; j <= last_column; ++j) {
      CheckBreak();
      ShadeTriangle(s, machine.screen, j, i, j, i + 1, j + 1, i, j + 1, i + 1, 0);
      ShadeTriangle(s, machine.screen, j + 1, i + 1, j + 1, i, j, i + 1, j + 1, i + 1, 1);
    }
  }
  machine.console.PrintText(" - done.");
}

namespace {

Vec3 VertexNormalAt(const ReliefScene& s, Int16 c, Int16 r) {
  return Vec3{s.VertexNormal.x(c, r), s.VertexNormal.y(c, r), s.VertexNormal.z(c, r)};
}

bool Same(const Vec3& a, const Vec3& b) {
  return a.x.value() == b.x.value() && a.y.value() == b.y.value() && a.z.value() == b.z.value();
}

Int16 Pixel(Real screen_position) {
  return FloorToInt16(screen_position + Real::FromBits(0x3F000000));  // + 0.5
}

}  // namespace

void ShadeTriangle(ReliefScene& s, GraphicsScreen& screen, Int16 c1, Int16 r1, Int16 c2,
                   Int16 r2, Int16 c3, Int16 r3, Int16 J, Int16 I, Int16 which) {
  const Int16 X1 = Pixel(s.SX(c1, r1)), Y1 = Pixel(s.SY(c1, r1));
  const Int16 X2 = Pixel(s.SX(c2, r2)), Y2 = Pixel(s.SY(c2, r2));
  const Int16 X3 = Pixel(s.SX(c3, r3)), Y3 = Pixel(s.SY(c3, r3));
  SetUpTriangle(s, X1, Y1, X2, Y2, X3, Y3);

  const VectorGrid& facet = which == 0 ? s.FacetA : s.FacetB;
  const Vec3 N{facet.x(J, I), facet.y(J, I), facet.z(J, I)};
  Vec3 E{s.Xfrom - c1, s.Yfrom - s.H(c1, r1), s.Zfrom - r1};
  DivideByLength(E);
  const Vec3 L = Light(s);
  const Real NL = Dot(N, L);

  if (Dot(E, N) <= 0) {
    FillTriangleFlat(s, screen, kBackFaceLevel);
    return;
  }
  if (NL <= 0 && Same(VertexNormalAt(s, c1, r1), VertexNormalAt(s, c2, r2)) &&
      Same(VertexNormalAt(s, c2, r2), VertexNormalAt(s, c3, r3))) {
    FillTriangleFlat(s, screen, kAmbientLevel);
    return;
  }
  if (s.Simple != 0) {
    Vec3 R{2 * NL * N.x - L.x, 2 * NL * N.y - L.y, 2 * NL * N.z - L.z};
    DivideByLength(R);
    const Real Intensity = LitIntensity(NL, Dot(E, R));
    FillTriangleFlat(s, screen, Intensity);
    return;
  }
  DrawFineTriangle(s, screen, PrepareFineTriangle(s, c1, r1, c2, r2, c3, r3, which));
}

}  // namespace fx
