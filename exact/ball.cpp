#include "exact/ball.hpp"

#include <cmath>
#include <limits>

namespace fx {
namespace {

static_assert(GMP_NUMB_BITS == 64, "a significand's limbs are whole 64-bit words");

constexpr double kInf = std::numeric_limits<double>::infinity();
// The doubles next to a correctly rounded result: the exact value lies
// between them.
double Up(double v) { return NextUp(v); }
double Down(double v) { return NextDown(v); }

// Doubles lo ≤ v ≤ hi of a number v ≥ 0, from its
// exponent and the top 53 bits of its significand (its top limb, whose
// top bit is set): v = 0.d·2^e with d's first 53 bits t, so that
// t·2^(e−53) ≤ v < (t + 1)·2^(e−53). Past the doubles' comfortable range
// the bounds are powers of two beyond v.
void DoubleBounds(mpfr_srcptr v, double& lo, double& hi) {
  if (mpfr_zero_p(v)) {
    lo = hi = 0;
    return;
  }
  if (!IsNumber(v)) {
    lo = 0, hi = kInf;
    return;
  }
  const mpfr_exp_t e = mpfr_get_exp(v);
  if (e > 960) {
    lo = TwoTo(959), hi = kInf;  // v ≥ 2^(e−1)
    return;
  }
  if (e < -960) {
    lo = 0, hi = TwoTo(-960);
    return;
  }
  const mp_limb_t* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(v));
  const std::size_t n = static_cast<std::size_t>((mpfr_get_prec(v) + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS);
  const std::uint64_t t = static_cast<std::uint64_t>(limbs[n - 1]) >> (GMP_NUMB_BITS - 53);
  const double scale = TwoTo(static_cast<int>(e)) * 0x1p-53;  // exact: e ≥ −960
  lo = static_cast<double>(t) * scale;        // t < 2^53: exact, and so the products
  hi = static_cast<double>(t + 1) * scale;
}

}  // namespace

ComplexBall::ComplexBall(mpfr_prec_t bits)
    : x_(bits), y_(bits), r_out_(64), X2_(bits), Y2_(bits), t_(bits), u_(bits), bound_(64), emin_(mpfr_get_emin()) {
  mpfr_set_zero(x_, 1), mpfr_set_zero(y_, 1);
}

// |z − (x, y)| ≤ |ex| + |ey| for the two roundings.
void ComplexBall::Set(mpq_srcptr qx, mpq_srcptr qy) {
  RoundingSum r;
  Round(r, x_, mpfr_set_q(x_, qx, MPFR_RNDN));
  Round(r, y_, mpfr_set_q(y_, qy, MPFR_RNDN));
  r_ = r.Bound();
}

void ComplexBall::SetDisk(const ComplexBall& o, mpfr_srcptr radius) {
  mpfr_set(x_, o.x_, MPFR_RNDN);  // exact: the same precision
  mpfr_set(y_, o.y_, MPFR_RNDN);
  r_ = UpperBound::Of(radius);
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
  return mpfr_number_p(d) && UpperBound::Of(d) + r_ <= outer.r_;
}

// x² and y² as the step takes them, and outward bounds of their sum in
// doubles, each sum within one spacing of its own.
void ComplexBall::Squares() {
  RoundingSum e2;
  Round(e2, X2_, mpfr_sqr(X2_, x_, MPFR_RNDN));
  Round(e2, Y2_, mpfr_sqr(Y2_, y_, MPFR_RNDN));
  e2_ = e2.Bound();
  double x_lo, x_hi, y_lo, y_hi;
  DoubleBounds(X2_, x_lo, x_hi);
  DoubleBounds(Y2_, y_lo, y_hi);
  s_hi_ = Up(x_hi + y_hi);
  s_lo_ = Down(x_lo + y_lo);
  // |m|² ≤ X2 + Y2 + e2. Where a square lies below the doubles' range
  // (an orbit within 2^-480 of 0, as a deep view's near a small copy's
  // nucleus), its double bound 2^-960 would stand for far more than it is,
  // and the radius would grow with it, by that much at each such pass: the
  // squares' own exponents bound it there.
  const auto tiny = [](mpfr_srcptr v) { return !mpfr_zero_p(v) && IsNumber(v) && mpfr_get_exp(v) < -960; };
  if (tiny(X2_) || tiny(Y2_)) {
    m_up_ = Sqrt((UpperBound::Of(X2_) + UpperBound::Of(Y2_)) + e2_);
  } else {
    m_up_ = Sqrt(UpperBound::OfDouble(s_hi_) + e2_);
  }
  growth_ = (m_up_.Twice() + r_) * r_;
}

// With |m|² within e2 of S = X2 + Y2, and m_up ≥ |m|: every z of the ball
// has |z| ≤ |m| + r, so |z|² ≤ |m|² + (2|m| + r)·r ≤ S + e2 + (2·m_up + r)·r;
// and |z| ≥ |m| − r, so |z|² ≥ |m|² − 2|m|·r ≥ S − e2 − 2·m_up·r (a bound
// below 0 where |m| may be below r).
ComplexBall::Side ComplexBall::QuickSide(unsigned long L) {
  Squares();
  quick_lo_ = -kInf;
  if (!IsNumber(x_) || !IsNumber(y_)) return Side::kUnknown;
  const double growth = (growth_ + e2_).DoubleUp(), shrink = (m_up_.Twice() * r_ + e2_).DoubleUp();
  quick_lo_ = Down(s_lo_ - shrink);
  const double limit = static_cast<double>(L);
  if (quick_lo_ > limit) return Side::kAbove;
  if (Up(s_hi_ + growth) <= limit) return Side::kWithin;
  return Side::kUnknown;
}

void ComplexBall::SquareBounds(mpfr_ptr lo, mpfr_ptr hi) {
  Squares();
  FullBounds(lo, hi);
}

// The same bounds as QuickSide's, S taken at the ball's bits and the
// rest exactly from its UpperBounds (rounded up where MPFR's range ends).
void ComplexBall::FullBounds(mpfr_ptr lo, mpfr_ptr hi) {
  mpfr_add(hi, X2_, Y2_, MPFR_RNDU);
  (growth_ + e2_).To(bound_);
  mpfr_add(hi, hi, bound_, MPFR_RNDU);
  mpfr_add(lo, X2_, Y2_, MPFR_RNDD);
  (m_up_.Twice() * r_ + e2_).To(bound_);
  mpfr_sub(lo, lo, bound_, MPFR_RNDD);
  if (mpfr_sgn(lo) < 0) mpfr_set_zero(lo, 1);
}

// (m + e)² + (c + f) − (m² + c) = 2me + e² + f: within (2|m| + r)·r + r_c,
// |m| ≤ m_up; and the six roundings of the midpoint's step.
void ComplexBall::StepSquarePlus(const ComplexBall& c) {
  RoundingSum rounding;
  mpfr_mul_2ui(t_, x_, 1, MPFR_RNDN);  // exact
  Round(rounding, u_, mpfr_mul(u_, t_, y_, MPFR_RNDN));
  Round(rounding, y_, mpfr_add(y_, u_, c.y_, MPFR_RNDN));
  Round(rounding, t_, mpfr_sub(t_, X2_, Y2_, MPFR_RNDN));
  Round(rounding, x_, mpfr_add(x_, t_, c.x_, MPFR_RNDN));
  r_ = growth_ + (e2_ + rounding.Bound()) + c.r_;
}

}  // namespace fx
