#pragma once
// A reference orbit: the direct loop's own points of one start under
// z² + c in the view's bits, computed once a view in time that grows with
// its length, not with the pixels, and kept as the nearest doubles and the
// nearest extended values, each with a bound of its distance from the
// exact point.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "deep/big_real.hpp"
#include "deep/deep_view.hpp"
#include "deep/double_word.hpp"
#include "deep/view_bounds.hpp"

namespace fx {

// A point in a format: double, or the 64-bit extended format.
template <class T>
struct ReferencePoint {
  T X, Y;  // the nearest values of the format
  T r;     // ≥ |X − Zx| + |Y − Zy|
  T g;     // ≥ the view's rounding of the reference's step from here
};

// A point as double-words (deep/double_word.hpp), for the tier that keeps
// its difference so, and the reference's own rounding of its step from
// here, ρ = Z' − (Z² + c) (Z' the next point), as the nearest doubles.
struct DoubleWordPoint {
  dw::DoubleWord X, Y;
  double r;             // ≥ |X − Zx| + |Y − Zy|, the double-words' values
  double rx, ry;        // ρ, each 0 or at least dw::kTiny
  double rho_err;       // ≥ |rx − ρx| + |ry − ρy|; at the last point, g
};

class ReferenceOrbit {
 public:
  // The points of (sx, sy) under z² + (cx, cy) from index 0, up to index
  // `last_wanted` or the first point whose x² + y² is past the limit L
  // (kept: a pixel's test may read it), or before the first that doubles
  // cannot hold. With `keep_exact` the exact points are kept too, for the
  // checking mode.
  // `bounds` gives each point's g.
  ReferenceOrbit(mpfr_srcptr sx, mpfr_srcptr sy, mpfr_srcptr cx, mpfr_srcptr cy, unsigned L,
                 std::int64_t last_wanted, bool keep_exact, const ViewBounds& bounds);

  template <class T>
  const ReferencePoint<T>& At(std::int64_t i) const {
    return InFormat<T>(narrow_, wide_)[static_cast<size_t>(i)];
  }
  const DoubleWordPoint& DoubleWordAt(std::int64_t i) const { return double_word_[static_cast<size_t>(i)]; }
  // The index of the last point kept; a step from it has no reference.
  std::int64_t last() const { return static_cast<std::int64_t>(kept_) - 1; }
  mpfr_srcptr ExactX(std::int64_t i) const { return exact_x_[static_cast<size_t>(i)]; }
  mpfr_srcptr ExactY(std::int64_t i) const { return exact_y_[static_cast<size_t>(i)]; }

 private:
  size_t kept_ = 0;
  std::unique_ptr<ReferencePoint<double>[]> narrow_;
  std::unique_ptr<ReferencePoint<long double>[]> wide_;
  std::unique_ptr<DoubleWordPoint[]> double_word_;
  BigRealList exact_x_, exact_y_;
};

}  // namespace fx
