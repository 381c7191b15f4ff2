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
#include <mpfr.h>

#include "deep/orbit/big_real.hpp"

namespace fx {

// The precision every radius is kept at: its bounds are rounded up, and a
// few bits suffice for a bound.
inline constexpr mpfr_prec_t kRadiusBits = 32;

// The bound of one rounding to nearest into v, as above, added to `to`;
// nothing where `ternary` says the result was exact. `scratch` is of the
// radius's bits, `emin` the exponent range's bottom (mpfr_get_emin, asked
// once a ball: a call through the library's thread-local state).
void AddRounding(mpfr_ptr to, mpfr_srcptr v, int ternary, mpfr_ptr scratch, mpfr_exp_t emin);

class ComplexBall {
 public:
  explicit ComplexBall(mpfr_prec_t bits);

  mpfr_srcptr x() const { return x_; }
  mpfr_srcptr y() const { return y_; }
  mpfr_srcptr r() const { return r_; }
  mpfr_prec_t bits() const { return mpfr_get_prec(x_); }
  bool exact() const { return mpfr_zero_p(r_) != 0; }

  // qx + qy·i, each rounded to the ball's bits.
  void Set(mpq_srcptr qx, mpq_srcptr qy);
  // The disk about o's midpoint of the radius given.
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
  // z² + c for every z of this ball and c of c's: after SquareBounds, from
  // its squares, as the rules step: y = (2·x)·y + cy, x = (x² − y²) + cx.
  void StepSquarePlus(const ComplexBall& c);

 private:
  BigReal x_, y_, r_;
  // x², y², their roundings' bound, and scratch; m_up ≥ |m|, from
  // SquareBounds for the step.
  BigReal X2_, Y2_, e2_, t_, u_, rounding_, growth_, shrink_, m_up_, bound_;
  mpfr_exp_t emin_;
  void Round(mpfr_ptr to, mpfr_srcptr v, int ternary) { AddRounding(to, v, ternary, bound_, emin_); }
};

}  // namespace fx
