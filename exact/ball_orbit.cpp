#include "exact/ball_orbit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fx {
namespace {

// ⌊200·v⌋ of a binary number v, exactly (200·v has 8 bits more than v).
std::int32_t FloorOfTwoHundred(mpfr_srcptr v) {
  BigReal t(mpfr_get_prec(v) + 8);
  mpfr_mul_ui(t, v, 200, MPFR_RNDN);  // exact
  return static_cast<std::int32_t>(mpfr_get_si(t, MPFR_RNDD));
}

// ⌊200·min(M, v)⌋, with M exact and v a binary number.
std::int32_t FloorOfLesser(const ExactReal& M, mpfr_srcptr v) {
  if (mpfr_cmp_q(v, M.get()) < 0) return FloorOfTwoHundred(v);
  return ExactFormat::FloorToInt(M * 200).value();
}

}  // namespace

BallOrbit::BallOrbit(DeepRule rule, mpfr_prec_t bits)
    : rule_(rule), z_(bits), c_(bits), lo_(bits), hi_(bits), least_lo_(bits), least_hi_(bits) {}

void BallOrbit::Start(const ExactReal& x, const ExactReal& y, const ExactReal& cx, const ExactReal& cy,
                      const ExactReal& M) {
  z_.Set(x.get(), y.get());
  c_.Set(cx.get(), cy.get());
  M_ = M;
  mpfr_set_inf(least_lo_, 1);
  mpfr_set_inf(least_hi_, 1);
  least_hi_up_ = std::numeric_limits<double>::infinity();
}

// The doubles decide nearly every test; the ball's own bits the rest, and
// connset2's bounds of M where this R may lower them: an R whose lower
// bound is at least the least upper bound so far changes neither (the
// lower bounds' least is at most that one).
BallOrbit::Turn BallOrbit::Test() {
  const unsigned long L = EscapeLimit(rule_);
  const ComplexBall::Side side = z_.QuickSide(L);
  if (side == ComplexBall::Side::kAbove) return Turn::kFires;
  if (side == ComplexBall::Side::kWithin && (rule_ != DeepRule::kConnset2 || z_.quick_lo() >= least_hi_up_)) {
    return Turn::kStays;
  }
  z_.FullBounds(lo_, hi_);
  // A bound that is not a number (a midpoint past the exponent range)
  // decides nothing.
  if (!mpfr_number_p(lo_) || !mpfr_number_p(hi_)) return Turn::kUndecided;
  if (mpfr_cmp_ui(lo_, L) > 0) return Turn::kFires;
  if (mpfr_cmp_ui(hi_, L) > 0) return Turn::kUndecided;
  if (rule_ == DeepRule::kConnset2) {
    mpfr_min(least_lo_, least_lo_, lo_, MPFR_RNDD);
    mpfr_min(least_hi_, least_hi_, hi_, MPFR_RNDU);
    least_hi_up_ = mpfr_get_d(least_hi_, MPFR_RNDU);
  }
  return Turn::kStays;
}

void BallOrbit::Step() { z_.StepSquarePlus(c_); }

double BallOrbit::ShortfallBits() const {
  if (!mpfr_number_p(lo_) || !mpfr_number_p(hi_)) return HUGE_VAL;
  BigReal width(64), gap(64);
  mpfr_sub(width, hi_, lo_, MPFR_RNDU);
  mpfr_add(gap, lo_, hi_, MPFR_RNDN), mpfr_div_2ui(gap, gap, 1, MPFR_RNDN);
  mpfr_sub_ui(gap, gap, EscapeLimit(rule_), MPFR_RNDN), mpfr_abs(gap, gap, MPFR_RNDN);
  if (mpfr_zero_p(gap) || !mpfr_number_p(width)) return HUGE_VAL;
  mpfr_div(width, width, gap, MPFR_RNDU);
  mpfr_log2(width, width, MPFR_RNDU);
  return std::max(0.0, mpfr_get_d(width, MPFR_RNDU));
}

// M = min(M before, every R since), each R within its bounds: M lies
// between the lesser of M and the least lower bound and the lesser of M
// and the least upper bound, and ⌊200·M⌋ between their floors.
std::optional<std::int32_t> BallOrbit::ClosestCount() const {
  const std::int32_t lo = FloorOfLesser(M_, least_lo_), hi = FloorOfLesser(M_, least_hi_);
  if (lo != hi) return std::nullopt;
  return lo;
}

std::optional<std::int32_t> BallOrbit::ClosestCountWith(mpfr_srcptr least) const {
  BigReal lo(mpfr_get_prec(least_lo_));
  mpfr_min(lo, least_lo_, least, MPFR_RNDD);
  const std::int32_t down = FloorOfLesser(M_, lo), up = FloorOfLesser(M_, least_hi_);
  if (down != up) return std::nullopt;
  return down;
}

void BallOrbit::MBounds(mpfr_ptr lo, mpfr_ptr hi) const {
  mpfr_set_q(lo, M_.get(), MPFR_RNDD);
  mpfr_min(lo, lo, least_lo_, MPFR_RNDD);
  mpfr_set_q(hi, M_.get(), MPFR_RNDU);
  mpfr_min(hi, hi, least_hi_, MPFR_RNDU);
}

}  // namespace fx
