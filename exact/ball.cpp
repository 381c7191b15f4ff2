#include "exact/ball.hpp"

namespace fx {

void AddRounding(mpfr_ptr to, mpfr_srcptr v, int ternary) {
  if (ternary == 0) return;
  thread_local BigReal bound(kRadiusBits);
  const mpfr_exp_t emin = mpfr_get_emin();
  if (mpfr_inf_p(v) || mpfr_nan_p(v)) {
    mpfr_set_inf(to, 1);
    return;
  }
  if (mpfr_zero_p(v)) {
    mpfr_set_ui_2exp(bound, 1, emin - 1, MPFR_RNDU);
  } else {
    const mpfr_exp_t e = mpfr_get_exp(v);
    mpfr_set_ui_2exp(bound, 1, e - mpfr_get_prec(v), MPFR_RNDU);
    // 2^(e−p) + 2^(emin−1) ≤ 2^emin, e − p ≤ emin − 1 here.
    if (e <= emin + 1) mpfr_set_ui_2exp(bound, 1, emin, MPFR_RNDU);
  }
  mpfr_add(to, to, bound, MPFR_RNDU);
}

ComplexBall::ComplexBall(mpfr_prec_t bits)
    : x_(bits), y_(bits), r_(kRadiusBits), X2_(bits), Y2_(bits), e2_(kRadiusBits), t_(bits), u_(bits),
      rounding_(kRadiusBits), growth_(kRadiusBits) {
  mpfr_set_zero(x_, 1), mpfr_set_zero(y_, 1), mpfr_set_zero(r_, 1);
}

// |z − (x, y)| ≤ |ex| + |ey| for the two roundings.
void ComplexBall::Set(mpq_srcptr qx, mpq_srcptr qy) {
  mpfr_set_zero(r_, 1);
  AddRounding(r_, x_, mpfr_set_q(x_, qx, MPFR_RNDN));
  AddRounding(r_, y_, mpfr_set_q(y_, qy, MPFR_RNDN));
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

// With |m|² within e2 of X2 + Y2: |z| lies within r of |m|, so
// (|m| − r)² ≤ |z|² ≤ (|m| + r)² (0 below where |m| ≤ r).
void ComplexBall::SquareBounds(mpfr_ptr lo, mpfr_ptr hi) {
  mpfr_set_zero(e2_, 1);
  AddRounding(e2_, X2_, mpfr_sqr(X2_, x_, MPFR_RNDN));
  AddRounding(e2_, Y2_, mpfr_sqr(Y2_, y_, MPFR_RNDN));
  mpfr_add(hi, X2_, Y2_, MPFR_RNDU);
  mpfr_add(hi, hi, e2_, MPFR_RNDU);
  mpfr_add(lo, X2_, Y2_, MPFR_RNDD);
  mpfr_sub(lo, lo, e2_, MPFR_RNDD);
  if (mpfr_sgn(lo) < 0) mpfr_set_zero(lo, 1);
  if (exact()) return;
  mpfr_sqrt(hi, hi, MPFR_RNDU);
  mpfr_add(hi, hi, r_, MPFR_RNDU);
  mpfr_sqr(hi, hi, MPFR_RNDU);
  mpfr_sqrt(lo, lo, MPFR_RNDD);
  mpfr_sub(lo, lo, r_, MPFR_RNDD);
  if (mpfr_sgn(lo) <= 0) {
    mpfr_set_zero(lo, 1);
  } else {
    mpfr_sqr(lo, lo, MPFR_RNDD);
  }
}

// (m + e)² + (c + f) − (m² + c) = 2me + e² + f: within (2|m| + r)·r + r_c,
// |m| ≤ √(X2 + Y2 + e2); and the six roundings of the midpoint's step.
void ComplexBall::StepSquarePlus(const ComplexBall& c) {
  mpfr_add(growth_, X2_, Y2_, MPFR_RNDU);
  mpfr_add(growth_, growth_, e2_, MPFR_RNDU);
  mpfr_sqrt(growth_, growth_, MPFR_RNDU);
  mpfr_mul_2ui(growth_, growth_, 1, MPFR_RNDU);
  mpfr_add(growth_, growth_, r_, MPFR_RNDU);
  mpfr_mul(growth_, growth_, r_, MPFR_RNDU);
  mpfr_set(rounding_, e2_, MPFR_RNDU);
  mpfr_mul_2ui(t_, x_, 1, MPFR_RNDN);  // exact
  AddRounding(rounding_, u_, mpfr_mul(u_, t_, y_, MPFR_RNDN));
  AddRounding(rounding_, y_, mpfr_add(y_, u_, c.y_, MPFR_RNDN));
  AddRounding(rounding_, t_, mpfr_sub(t_, X2_, Y2_, MPFR_RNDN));
  AddRounding(rounding_, x_, mpfr_add(x_, t_, c.x_, MPFR_RNDN));
  mpfr_add(r_, growth_, rounding_, MPFR_RNDU);
  mpfr_add(r_, r_, c.r_, MPFR_RNDU);
}

}  // namespace fx
