#pragma once
// The point of the plane that a pixel stands for. Every walk over a
// picture's pixels, and anything else that needs a pixel's point, finds it
// here, so that all of them agree to the bit: the steps between columns and
// rows are stored as named values of the picture's format, and x0 = J·dx +
// Xmin, y0 = Ymax − I·dy are each evaluated in the format (the machine's:
// in extended precision) and stored.
#include "formats/number_format.hpp"

namespace fx {

// Where the pixels of a WX × WY picture of [Xmin, Xmax] × [Ymin, Ymax] lie,
// in format F.
template <class F>
struct PixelSpacingOf {
  typename F::Real Xmin, Ymax;
  typename F::Real dx, dy;  // from one column, one row, to the next
};
using PixelSpacing = PixelSpacingOf<SingleFormat>;

// dx, then dy: a picture one pixel wide or high divides by zero.
template <class F>
PixelSpacingOf<F> SpacingIn(Int16 WX, Int16 WY, In<typename F::Real> Xmin, In<typename F::Real> Xmax,
                            In<typename F::Real> Ymin, In<typename F::Real> Ymax) {
  using Real = typename F::Real;
  const Real dx = (Xmax - Xmin) / (WX - 1);
  const Real dy = (Ymax - Ymin) / (WY - 1);
  return {Xmin, Ymax, dx, dy};
}
inline PixelSpacing SpacingOf(Int16 WX, Int16 WY, Real Xmin, Real Xmax, Real Ymin, Real Ymax) {
  return SpacingIn<SingleFormat>(WX, WY, Xmin, Xmax, Ymin, Ymax);
}

// x0 of column J.
template <class F>
typename F::Real ColumnX0(const PixelSpacingOf<F>& s, Int16 J) { return J * s.dx + s.Xmin; }

// y0 of row I (row 0 at the top, Ymax).
template <class F>
typename F::Real RowY0(const PixelSpacingOf<F>& s, Int16 I) { return s.Ymax - I * s.dy; }

struct PlanePoint {
  Real x0, y0;
};

// The point of pixel (J, I), y0 first, as a walk meets them.
inline PlanePoint PointOfPixel(const PixelSpacing& s, Int16 J, Int16 I) {
  const Real y0 = RowY0(s, I);
  return {ColumnX0(s, J), y0};
}

}  // namespace fx
