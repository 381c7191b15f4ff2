#include "connset/connset.hpp"

namespace fx {

Int16 Connset1::PointCount(Real x0, Real y0, Int16 N) const {
  Real x = 0, y = 0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) {
      count = k;
      break;
    }
    const Real X3 = X2 * x, Y3 = Y2 * y;
    y = (6 * x * y) * (X2 * X2 + Y2 * Y2) - (20 * X3) * Y3 + y0;
    x = (X3 * X3 - Y3 * Y3) - (15 * X2 * Y2) * (X2 - Y2) + x0;
  }
  return count;
}

// The orbit of z² + c from c, shared by the two closest-approach pictures:
// each iteration's R = x² + y² goes to `seen` before the step, which returns
// false to stop the loop. Returns the iteration that escaped, or 0.
template <class Seen>
static Int16 OrbitFromC(Real x0, Real y0, Int16 N, Seen seen) {
  Real x = x0, y = y0;
  for (Int16 k = 1; k <= N; ++k) {
    const Real X2 = x * x, Y2 = y * y;
    const Real R = X2 + Y2;
    if (R > 4) return k;
    seen(R, k);
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
  }
  return 0;
}

Int16 Connset2::PointCount(Real x0, Real y0, Int16 N) const {
  Real M = 4;
  Int16 count = OrbitFromC(x0, y0, N, [&](Real R, Int16) {
    if (R < M) M = R;
  });
  if (count == 0) count = FloorToInt16(M * 200);
  return count;
}

Int16 Connset4::PointCount(Real x0, Real y0, Int16 N) const {
  Real M = 4;
  Int16 closest = 0;
  const Int16 escaped = OrbitFromC(x0, y0, N, [&](Real R, Int16 k) {
    if (R < M) {
      M = R;
      closest = k;
    }
  });
  return escaped == 0 ? closest : escaped;
}

Int16 Connset3::PointCount(Real x0, Real y0, Int16 N) const {
  Real x = 0.5f, y = 0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    const Real p = x0 * x - y0 * y;
    const Real q = 1 - x;
    const Real s = y0 * x + x0 * y;
    x = p * q + s * y;
    y = (-p) * y + s * q;
    if (x * x + y * y > 4) {
      count = k;
      break;
    }
  }
  return count;
}

Int16 Connset5::PointCount(Real x0, Real y0, Int16 N) const {
  Real x = 0, y = 0;
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    const Real X2 = x * x, Y2 = y * y;
    if (X2 + Y2 > 4) {
      count = k;
      break;
    }
    y = (2 * x) * y + y0;
    x = (X2 - Y2) + x0;
  }
  return count;
}

}  // namespace fx
