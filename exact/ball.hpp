#pragma once
// Complex numbers known to within a bound: a ball is a midpoint (x, y), two
// binary numbers of some precision p, and a radius r ≥ 0, with the exact
// value within distance r of the midpoint. A disk, not a rectangle: the
// step z² + c then grows the radius by what it grows a difference by,
// 2|z|·r + r², and not by the wrapping of two real intervals (up to √2 more
// a step, half a bit an iteration of a long loop).
//
// The step computes the midpoint's next point as the rules do, each of its
// six operations rounded to nearest at p bits, and a radius that holds the
// exact step of any point of the ball: the growth (2|m| + r)·r, the
// constant's own radius, and each operation's rounding where MPFR reports
// it inexact, every bound rounded up. Where every operation so far was
// exact the radius stays 0 and the midpoint is the exact value.
//
// A result rounded to nearest is within half an ulp of the exact one; the
// bound here takes a whole ulp, 2^(EXP − p) for 2^(EXP−1) ≤ |v| < 2^EXP,
// and adds the least positive number, 2^(emin−1), where the result may have
// left the exponent range at the bottom (MPFR has no subnormals): so it
// holds at the range's end too. A result past the top is infinite, and so
// is the radius: nothing is then decided from it.
//
// The radius and every bound that enters it are UpperBounds (a double and
// an exponent, each operation rounded up), not MPFR numbers: the midpoint's
// six operations are then nearly all a step costs. The test is first
// decided in doubles from x² and y² rounded outward (QuickSide), which
// decide it wherever |z|² is not within some 2^-50 of the limit; there
// SquareBounds' bounds at the ball's bits take over.
#include <mpfr.h>

#include "deep/orbit/big_real.hpp"
#include "exact/upper_bound.hpp"

namespace fx {

// The precision of the MPFR numbers that carry distances between balls
// and the radii of the disks a look for a cycle tries (DistanceUp,
// SetDisk): a bound needs few bits.
inline constexpr mpfr_prec_t kRadiusBits = 32;

// The bounds of roundings to nearest, as above, summed: nothing for one
// whose `ternary` says it was exact. `emin` is the exponent range's bottom
// (mpfr_get_emin, asked once a ball: a call through the library's
// thread-local state).
class RoundingSum {
 public:
  void Add(mpfr_srcptr v, int ternary, mpfr_exp_t emin) {
    if (ternary == 0) return;
    if (!IsNumber(v)) {
      infinite_ = true;
    } else if (mpfr_zero_p(v)) {
      sum_.Add(emin - 1);
    } else {
      const mpfr_exp_t e = mpfr_get_exp(v);
      // 2^(e−p) + 2^(emin−1) ≤ 2^emin, e − p ≤ emin − 1 here.
      sum_.Add(e <= emin + 1 ? emin : e - mpfr_get_prec(v));
    }
  }
  UpperBound Bound() const { return infinite_ ? UpperBound::Infinite() : sum_.Bound(); }

 private:
  PowerSum sum_;
  bool infinite_ = false;
};

class ComplexBall {
 public:
  explicit ComplexBall(mpfr_prec_t bits);

  mpfr_srcptr x() const { return x_; }
  mpfr_srcptr y() const { return y_; }
  // The radius, exactly where the MPFR range holds it (else rounded up).
  mpfr_srcptr r() const {
    r_.To(r_out_);
    return r_out_;
  }
  const UpperBound& radius() const { return r_; }
  mpfr_prec_t bits() const { return mpfr_get_prec(x_); }
  bool exact() const { return r_.zero(); }

  // qx + qy·i, each rounded to the ball's bits.
  void Set(mpq_srcptr qx, mpq_srcptr qy);
  // The disk about o's midpoint of at least the radius given.
  void SetDisk(const ComplexBall& o, mpfr_srcptr radius);
  // Whether this ball lies within `outer`: |m − m_outer| + r ≤ r_outer,
  // the distance rounded up.
  bool Within(const ComplexBall& outer) const;
  // An upper bound of the distance between the two midpoints, in `to`.
  void DistanceUp(mpfr_ptr to, const ComplexBall& o) const;

  // Bounds of |z|² over the ball, lo ≤ |z|² ≤ hi (each of the ball's bits;
  // exact where the ball is, and its squares): x² and y² are kept for the
  // step that follows.
  void SquareBounds(mpfr_ptr lo, mpfr_ptr hi);
  // The same test in doubles, where they decide it: whether every |z|² of
  // the ball is above L, or every one at most L, or neither is proven at
  // their 53 bits (SquareBounds' then may be); x² and y² are kept as
  // SquareBounds keeps them, and FullBounds gives its bounds from them.
  enum class Side { kAbove, kWithin, kUnknown };
  Side QuickSide(unsigned long L);
  // QuickSide's lower bound of |z|² over the ball.
  double quick_lo() const { return quick_lo_; }
  void FullBounds(mpfr_ptr lo, mpfr_ptr hi);
  // z² + c for every z of this ball and c of c's: after SquareBounds or
  // QuickSide, from its squares, as the rules step: y = (2·x)·y + cy,
  // x = (x² − y²) + cx.
  void StepSquarePlus(const ComplexBall& c);

 private:
  // x², y² to nearest, their roundings' bound e2, bounds of their sum in
  // doubles and m_up ≥ |m|.
  void Squares();
  void Round(RoundingSum& to, mpfr_srcptr v, int ternary) const { to.Add(v, ternary, emin_); }

  BigReal x_, y_;
  UpperBound r_;
  mutable BigReal r_out_;
  BigReal X2_, Y2_, t_, u_, bound_;
  // e2_ and m_up_, and (2·m_up + r)·r, from Squares.
  UpperBound e2_, m_up_, growth_;
  double s_lo_ = 0, s_hi_ = 0, quick_lo_ = 0;
  mpfr_exp_t emin_;
};

}  // namespace fx
