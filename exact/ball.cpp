#include "exact/ball.hpp"

namespace fx {

void AddRounding(mpfr_ptr to, mpfr_srcptr v, int ternary, mpfr_ptr scratch, mpfr_exp_t emin) {
  if (ternary == 0) return;
  if (mpfr_inf_p(v) || mpfr_nan_p(v)) {
    mpfr_set_inf(to, 1);
    return;
  }
  if (mpfr_zero_p(v)) {
    mpfr_set_ui_2exp(scratch, 1, emin - 1, MPFR_RNDU);
  } else {
    const mpfr_exp_t e = mpfr_get_exp(v);
    mpfr_set_ui_2exp(scratch, 1, e - mpfr_get_prec(v), MPFR_RNDU);
    // 2^(e−p) + 2^(emin−1) ≤ 2^emin, e − p ≤ emin − 1 here.
    if (e <= emin + 1) mpfr_set_ui_2exp(scratch, 1, emin, MPFR_RNDU);
  }
  mpfr_add(to, to, scratch, MPFR_RNDU);
}

ComplexBall::ComplexBall(mpfr_prec_t bits)
    : x_(bits), y_(bits), r_(kRadiusBits), X2_(bits), Y2_(bits), e2_(kRadiusBits), t_(bits), u_(bits),
      rounding_(kRadiusBits), growth_(kRadiusBits), shrink_(kRadiusBits), m_up_(kRadiusBits), bound_(kRadiusBits),
      emin_(mpfr_get_emin()) {
  mpfr_set_zero(x_, 1), mpfr_set_zero(y_, 1), mpfr_set_zero(r_, 1);
}

// |z − (x, y)| ≤ |ex| + |ey| for the two roundings.
void ComplexBall::Set(mpq_srcptr qx, mpq_srcptr qy) {
  mpfr_set_zero(r_, 1);
  Round(r_, x_, mpfr_set_q(x_, qx, MPFR_RNDN));
  Round(r_, y_, mpfr_set_q(y_, qy, MPFR_RNDN));
}

void ComplexBall::SetDisk(const ComplexBall& o, mpfr_srcptr radius) {
  mpfr_set(x_, o.x_, MPFR_RNDN);  // exact: the same precision
  mpfr_set(y_, o.y_, MPFR_RNDN);
  mpfr_set(r_, radius, MPFR_RNDU);
}

void ComplexBall::DistanceUp(mpfr_ptr to, const ComplexBall& o) const {
  BigReal dx(kRadiusBits), dy(kRadiusBits);
  mpfr_sub(dx, x_, o.x_, MPFR_RNDA);
  mpfr_sub(dy, y_, o.y_, MPFR_RNDA);
  mpfr_hypot(to, dx, dy, MPFR_RNDU);
}

bool ComplexBall::Within(const ComplexBall& outer) const {
  BigReal d(kRadiusBits);
  DistanceUp(d, outer);
  mpfr_add(d, d, r_, MPFR_RNDU);
  return mpfr_number_p(d) && mpfr_lessequal_p(d, outer.r_);
}

// With |m|² within e2 of S = X2 + Y2, and m_up ≥ |m| (S + e2's root, a few
// bits, rounded up): every z of the ball has |z| ≤ |m| + r, so
// |z|² ≤ |m|² + (2|m| + r)·r ≤ S + e2 + (2·m_up + r)·r; and |z| ≥ |m| − r,
// so |z|² ≥ |m|² − 2|m|·r ≥ S − e2 − 2·m_up·r (0 where that is below: then
// |m| may be below r). Only S is taken at the ball's bits, the rest at the
// radius's: no root or square of the midpoint at its precision.
void ComplexBall::SquareBounds(mpfr_ptr lo, mpfr_ptr hi) {
  mpfr_set_zero(e2_, 1);
  Round(e2_, X2_, mpfr_sqr(X2_, x_, MPFR_RNDN));
  Round(e2_, Y2_, mpfr_sqr(Y2_, y_, MPFR_RNDN));
  // m_up, kept for the step that follows.
  mpfr_add(m_up_, X2_, Y2_, MPFR_RNDU);
  mpfr_add(m_up_, m_up_, e2_, MPFR_RNDU);
  mpfr_sqrt(m_up_, m_up_, MPFR_RNDU);
  // What the radius and the squares' roundings add above and take below.
  mpfr_mul_2ui(growth_, m_up_, 1, MPFR_RNDU);
  mpfr_add(growth_, growth_, r_, MPFR_RNDU);
  mpfr_mul(growth_, growth_, r_, MPFR_RNDU);
  mpfr_add(growth_, growth_, e2_, MPFR_RNDU);
  mpfr_mul_2ui(shrink_, m_up_, 1, MPFR_RNDU);
  mpfr_mul(shrink_, shrink_, r_, MPFR_RNDU);
  mpfr_add(shrink_, shrink_, e2_, MPFR_RNDU);
  mpfr_add(hi, X2_, Y2_, MPFR_RNDU);
  mpfr_add(hi, hi, growth_, MPFR_RNDU);
  mpfr_add(lo, X2_, Y2_, MPFR_RNDD);
  mpfr_sub(lo, lo, shrink_, MPFR_RNDD);
  if (mpfr_sgn(lo) < 0) mpfr_set_zero(lo, 1);
}

// (m + e)² + (c + f) − (m² + c) = 2me + e² + f: within (2|m| + r)·r + r_c,
// |m| ≤ √(X2 + Y2 + e2); and the six roundings of the midpoint's step.
void ComplexBall::StepSquarePlus(const ComplexBall& c) {
  // (2·m_up + r)·r, m_up from SquareBounds.
  mpfr_mul_2ui(growth_, m_up_, 1, MPFR_RNDU);
  mpfr_add(growth_, growth_, r_, MPFR_RNDU);
  mpfr_mul(growth_, growth_, r_, MPFR_RNDU);
  mpfr_set(rounding_, e2_, MPFR_RNDU);
  mpfr_mul_2ui(t_, x_, 1, MPFR_RNDN);  // exact
  Round(rounding_, u_, mpfr_mul(u_, t_, y_, MPFR_RNDN));
  Round(rounding_, y_, mpfr_add(y_, u_, c.y_, MPFR_RNDN));
  Round(rounding_, t_, mpfr_sub(t_, X2_, Y2_, MPFR_RNDN));
  Round(rounding_, x_, mpfr_add(x_, t_, c.x_, MPFR_RNDN));
  mpfr_add(r_, growth_, rounding_, MPFR_RNDU);
  mpfr_add(r_, r_, c.r_, MPFR_RNDU);
}

}  // namespace fx
