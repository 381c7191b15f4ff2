/*
 * Finds the intensity of single pixels in a triangle. PrepareFineTriangle gathers what the pixels
 * share, reading the scene's screen positions, heights and vertex normals, which must be ready by
 * then. FinePixelIntensity then interpolates the normal, carries the pixel back to a point on the
 * surface, and lets InShadow decide between the ambient level and the full lighting.
 */
#include "relief/drawing/fine.hpp"

#include "relief/drawing/light_terms.hpp"
#include "relief/drawing/scan.hpp"

namespace fx {

namespace {

// The first grid line beyond the cell on the light's side, from the first
// corner's index.
Int16 MarchStart(Int16 first, Int16 sign, Int16 which) {
  if (sign > 0) return which == 0 ? first + 2 : first + 1;
  if (sign < 0) return which == 0 ? first - 1 : first - 2;
  return first;  // no march in this direction
}

}  // namespace

FineTriangle PrepareFineTriangle(const ReliefScene& s, Int16 c1, Int16 r1, Int16 c2, Int16 r2,
                                 Int16 c3, Int16 r3, Int16 which) {
  FineTriangle t;
  t.c1 = c1;
  t.r1 = r1;
  t.dX2 = c2 - c1;
  t.dX3 = c3 - c1;
  t.dZ2 = r2 - r1;
  t.dZ3 = r3 - r1;
  const Real SX1 = s.SX(c1, r1), SY1 = s.SY(c1, r1);
  const Real SX2 = s.SX(c2, r2), SY2 = s.SY(c2, r2);
  const Real SX3 = s.SX(c3, r3), SY3 = s.SY(c3, r3);
  t.SX1 = SX1;
  t.SY1 = SY1;
  t.dSX2 = SX2 - SX1;
  t.dSX3 = SX3 - SX1;
  t.dSY2 = SY2 - SY1;
  t.dSY3 = SY3 - SY1;
  // Twice the signed area of the triangle on the screen, so 0 when its three corners project onto
  // one line.
  t.den = t.dSY3 * t.dSX2 - t.dSX3 * t.dSY2;
  t.surface = PlaneThroughPoints(c1, s.H(c1, r1), r1, c2, s.H(c2, r2), r2, c3, s.H(c3, r3), r3);
  // Each plane has screen x and y as its first two coordinates and one component of the normal as
  // its third, which InterpolatedNormal solves for.
  const ReliefGrid* components[3] = {&s.VertexNormal.x, &s.VertexNormal.y, &s.VertexNormal.z};
  for (int q = 0; q < 3; ++q) {
    const ReliefGrid& n = *components[q];
    t.normal[q] = PlaneThroughPoints(SX1, SY1, n(c1, r1), SX2, SY2, n(c2, r2), SX3, SY3, n(c3, r3));
  }
  t.c0 = MarchStart(c1, s.SgnX, which);
  t.r0 = MarchStart(r1, s.SgnZ, which);
  return t;
}

namespace {

// ⌊v⌋ when it lies in first..last; nothing otherwise, also when it is
// beyond the 16-bit range.
bool FloorWithin(Ext v, Int16 first, Int16 last, Int16& result) {
  const long double f = floorl(v.value());
  // Written as a negation so that NaN is refused as well; the conversion to int is reached only
  // with a value known to fit.
  if (!(f >= first.value() && f <= last.value())) return false;
  result = Int16(static_cast<int>(f));
  return true;
}

}  // namespace

// Follows the ray from the point toward the light, first across column lines, then across row
// lines, and compares its height with the map's at each crossing. From X = 5.25 with LtX = 0.5,
// column 7 is met at t = 3.5; Z = 3.5 and LtZ = 0.25 then give zr = 4.375, so h is 0.625 of H(7,
// 4) plus 0.375 of H(7, 5).
Int16 InShadow(const ReliefScene& s, Int16 c0, Int16 r0, Real X, Real Y, Real Z) {
  if (s.SgnX != 0) {
    const Int16 last = s.SgnX > 0 ? s.NX - 3 : Int16(1);
    const Int16 last_row = s.NY - 3;
    for (Int16 c = c0; s.SgnX > 0 ? c <= last : c >= last; c += s.SgnX) {
      const Real t = (c - X) / s.LtX;
      const Real yr = t * s.LtY + Y;
      const Real zr = t * s.LtZ + Z;
      Int16 r;
      // Keeping r within 1..NY−3 also keeps the r + 1 read below inside the grid. Above Hmax the
      // march ends without a shadow.
      if (!FloorWithin(zr, 1, last_row, r) || yr > s.Hmax) break;
      const Real f = zr - r;
      const Real h = (1 - f) * s.H(c, r) + s.H(c, r + 1) * f;
      if (h > yr) return -1;
    }
  }
  // The same march with rows and columns exchanged; it alone runs when SgnX is 0.
  if (s.SgnZ != 0) {
    const Int16 last = s.SgnZ > 0 ? s.NY - 3 : Int16(1);
    const Int16 last_column = s.NX - 3;
    for (Int16 r = r0; s.SgnZ > 0 ? r <= last : r >= last; r += s.SgnZ) {
      const Real t = (r - Z) / s.LtZ;
      const Real yr = t * s.LtY + Y;
      const Real xr = t * s.LtX + X;
      Int16 c;
      if (!FloorWithin(xr, 1, last_column, c) || yr > s.Hmax) break;
      const Real f = xr - c;
      const Real h = (1 - f) * s.H(c, r) + s.H(c + 1, r) * f;
      if (h > yr) return -1;
    }
  }
  return 0;
}

Vec3 InterpolatedNormal(const FineTriangle& t, Int16 x, Int16 y) {
  Real Nq[3];
  for (int q = 0; q < 3; ++q) {
    const PlaneCoefficients& p = t.normal[q];
    // C is the divisor here, so a plane standing upright over the screen yields 0 for its
    // component.
    Nq[q] = p.C == 0 ? Real(0) : Real(-(p.A * x + p.B * y + p.D) / p.C);
  }
  Vec3 N{Nq[0], Nq[1], Nq[2]};
  // Blending shortens a normal: two unit vectors at right angles average to a length of about
  // 0.71.
  const Ext length = Sqrt(Dot(N, N));
  if (length != 0) DivideBy(N, length);
  return N;
}

Real FinePixelIntensity(const ReliefScene& s, const FineTriangle& t, Int16 x, Int16 y) {
  const Vec3 L = Light(s);
  const Vec3 N = InterpolatedNormal(t, x, y);
  const Real NL = Dot(N, L);
  // A surface turned from the light needs no shadow march, and leaves before the divisions by den.
  if (NL <= 0) return kAmbientLevel;

  const Vec3 R = Reflection(N, L, NL);

  const Real dx = x - t.SX1, dy = y - t.SY1;
  // Solves sp · (dSX2, dSY2) + tp · (dSX3, dSY3) = (dx, dy). With screen steps (10, 0) and (0, 4),
  // den is 40, and the offset (5, 1) gives sp = 0.5 and tp = 0.25.
  const Real sp = (t.dSY3 * dx - t.dSX3 * dy) / t.den;
  const Real tp = (t.dSX2 * dy - t.dSY2 * dx) / t.den;

  const Real Xw = t.c1 + sp * t.dX2 + tp * t.dX3;
  const Real Zw = t.r1 + sp * t.dZ2 + tp * t.dZ3;
  const PlaneCoefficients& w = t.surface;
  // The height comes from the triangle's own plane at (Xw, Zw); a vertical plane has B = 0 and no
  // single height, so 0 is used.
  const Real Yw = w.B == 0 ? Real(0) : Real(-(w.A * Xw + w.C * Zw + w.D) / w.B);

  if (InShadow(s, t.c0, t.r0, Xw, Yw, Zw) == -1) return kAmbientLevel;
  Vec3 E{s.Xfrom - Xw, s.Yfrom - Yw, s.Zfrom - Zw};
  DivideByLength(E);
  return LitIntensity(NL, Dot(E, R));
}

}  // namespace fx
