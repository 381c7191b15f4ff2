#pragma once
// The constants of a view's bound, computed once with MPFR rounding each
// step toward the side that keeps them bounds, and each pixel's offset
// from the reference as a double with the bound of its error.
#include <mpfr.h>

#include <type_traits>

#include "deep/orbit/double_word.hpp"

namespace fx {

// Of a value kept in double and in the extended format, the one in T.
template <class T, class Narrow, class Wide>
const auto& InFormat(const Narrow& narrow, const Wide& wide) {
  if constexpr (std::is_same_v<T, double>) {
    return narrow;
  } else {
    return wide;
  }
}

// u = 2^-bits, the view's rounding: a correctly rounded result is within
// u of its own magnitude of the exact one.
struct ViewBounds {
  double stay_limit;    // ≤ √L/(1 + u)
  double escape_limit;  // ≥ √L/(1 − u)
  double grow2;         // ≥ (1 + u)²
  double shrink2;       // ≤ (1 − u)²
  // A step of z² + c in the view's bits from a point z, |cx| + |cy| ≤ c1,
  // rounds by at most per_square·|z|² + per_constant: each of its six
  // operations by at most u of its result, and these results (X2 + Y2,
  // X2 − Y2, the new x, 2·x·y, the new y) are at most 5.0001·|z|² +
  // 1.0001·c1 together; plus 2^emin for each should one underflow. In
  // double, and in the extended format, whose range keeps them tight where
  // the view has over a thousand bits.
  double per_square, per_constant;
  long double per_square_wide, per_constant_wide;
  // The same with the six errors' sum taken closer, for the double-word
  // tier: u·x² + u·y² + u·|D| + u·|D + cx| + u·|P| + u·|P + cy| with
  // D = x² − y², P = 2xy (each to within its own rounding), and
  // |D| + |P| ≤ √2·|z|², so at most (1 + 2√2)·u·|z|² + u·c1, up to terms
  // in u² far inside the margin of 3.8286 against 1 + 2√2 = 3.82843.
  double per_square_close;
  template <class T>
  T PerSquare() const {
    return InFormat<T>(per_square, per_square_wide);
  }
  template <class T>
  T PerConstant() const {
    return InFormat<T>(per_constant, per_constant_wide);
  }
};
ViewBounds BoundsOf(mpfr_prec_t bits, unsigned L, double c1);

// Δ, the nearest value of a format to v − ref (v, ref of the view's bits),
// and err ≥ |Δ − (v − ref)|: the difference is taken at 64 bits more, and
// the two roundings (the difference's and the format's) are bounded apart.
template <class T>
struct OffsetIn {
  T d, err;
};
// The offset in double and in the 64-bit extended format, and as a
// double-word (deep/orbit/double_word.hpp), err ≥ its distance from v − ref.
struct Offset {
  OffsetIn<double> narrow;
  OffsetIn<long double> wide;
  dw::DoubleWord dw;
  double dw_err;
  template <class T>
  const OffsetIn<T>& In() const {
    return InFormat<T>(narrow, wide);
  }
};
Offset OffsetOf(mpfr_srcptr v, mpfr_srcptr ref);

}  // namespace fx
