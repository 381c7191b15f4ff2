#pragma once
// A reference orbit: the direct loop's own points of one start under
// z² + c in the view's bits, computed once a view in time that grows with
// its length, not with the pixels, and kept as the nearest doubles and the
// nearest extended values, each with a bound of its distance from the
// exact point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/deep_view.hpp"
#include "deep/orbit/double_word.hpp"
#include "deep/orbit/view_bounds.hpp"

namespace fx {

// A point in a format: double, or the 64-bit extended format.
template <class T>
struct ReferencePoint {
  T X, Y;  // the nearest values of the format
  T r;     // ≥ |X − Zx| + |Y − Zy|
  T g;     // ≥ the view's rounding of the reference's step from here
};

// A point as double-words (deep/orbit/double_word.hpp), for the tier that keeps
// its difference so, and the reference's own rounding of its step from
// here, ρ = Z' − (Z² + c) (Z' the next point), as the nearest doubles.
struct DoubleWordPoint {
  dw::DoubleWord X, Y;
  double r;             // ≥ |X − Zx| + |Y − Zy|, the double-words' values
  double rx, ry;        // ρ, each 0 or at least dw::kTiny
  double rho_err;       // ≥ |rx − ρx| + |ry − ρy|; at the last point, g
};

// Memory of malloc's, grown by realloc.
struct FreedBlock {
  void operator()(void* p) const { std::free(p); }
};

// What a view's reference orbits may still take, in bytes: one budget for
// all of a view's orbits, found once (platform/memory_room) and charged as
// they grow.
struct ReferenceRoom {
  std::size_t bytes = 0;
};

// The break key's poll while an orbit is made: what it throws ends the
// making and is thrown on.
using ReferencePoll = std::function<void()>;

class ReferenceOrbit {
 public:
  // The points of (sx, sy) under z² + (cx, cy) from index 0, up to index
  // `last_wanted` or the first point whose x² + y² is past the limit L
  // (kept: a pixel's test may read it), or before the first that doubles
  // cannot hold, or up to the first that repeats an earlier one bit for
  // bit (found as the direct loop finds it): from there the orbit goes
  // round the same points for ever, and the step from the last point kept
  // leads back to the earlier one (After). The points are computed in the
  // view's bits a block at a time and kept only in the formats the pixels
  // read (the extended one only with `keep_wide`, for a view whose pixels
  // try it; the double-words only with `keep_words`): their memory grows with the orbit, charged to `room`; where
  // it would pass it, the orbit is not made (made() false) and its memory
  // is given back. With `keep_exact` the exact points are kept too, for
  // the checking mode. `bounds` gives each point's g. poll() runs every
  // few points.
  ReferenceOrbit(mpfr_srcptr sx, mpfr_srcptr sy, mpfr_srcptr cx, mpfr_srcptr cy, unsigned L,
                 std::int64_t last_wanted, bool keep_exact, const ViewBounds& bounds, ReferenceRoom& room,
                 const ReferencePoll& poll = {}, bool keep_wide = true, bool keep_words = true);

  // The memory a point takes: in double always, as double-words with
  // `keep_words`, in the extended format with `keep_wide`, and its exact
  // value at `bits` with `keep_exact`.
  static std::size_t PointBytes(mpfr_prec_t bits, bool keep_exact, bool keep_wide, bool keep_words = true);

  bool made() const { return made_; }
  // A point in double, or in the extended format where the orbit keeps it.
  template <class T>
  const ReferencePoint<T>& At(std::int64_t i) const {
    return InFormat<T>(narrow_, wide_)[static_cast<size_t>(i)];
  }
  const DoubleWordPoint& DoubleWordAt(std::int64_t i) const { return double_word_[static_cast<size_t>(i)]; }
  // The index of the last point kept.
  std::int64_t last() const { return static_cast<std::int64_t>(kept_) - 1; }
  // Where the orbit came round to an earlier point: the index the step
  // from the last point leads to, else −1.
  std::int64_t wraps_to() const { return wraps_to_; }
  // True where a step from index m has no reference point to go to: the
  // last point of an orbit that does not come round.
  bool EndsAt(std::int64_t m) const { return m == last() && wraps_to_ < 0; }
  // The index a step from m leads to (m below last(), or m = last() of an
  // orbit that comes round).
  std::int64_t After(std::int64_t m) const { return m == last() ? wraps_to_ : m + 1; }
  mpfr_srcptr ExactX(std::int64_t i) const { return exact_x_[static_cast<size_t>(i)]; }
  mpfr_srcptr ExactY(std::int64_t i) const { return exact_y_[static_cast<size_t>(i)]; }

 private:
  // Room for `points` points in every format (more, up to `most`, where
  // the room has it), the kept ones moved over; false, with nothing
  // changed, where the room would be passed.
  bool Reserve(size_t points, size_t most, size_t point_bytes, ReferenceRoom& room);

  bool keep_wide_, keep_words_;
  bool made_ = false;
  size_t kept_ = 0, capacity_ = 0;
  std::int64_t wraps_to_ = -1;
  std::unique_ptr<ReferencePoint<double>[], FreedBlock> narrow_;
  std::unique_ptr<ReferencePoint<long double>[], FreedBlock> wide_;
  std::unique_ptr<DoubleWordPoint[], FreedBlock> double_word_;
  BigRealList exact_x_, exact_y_;
};

}  // namespace fx
