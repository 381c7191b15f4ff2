#include "deep/orbit/direct_orbit.hpp"

#include <limits>

namespace fx {

DirectOrbit::DirectOrbit(DeepRule rule, mpfr_prec_t bits)
    : rule_(rule), x_(bits), y_(bits), M_(bits), cx_(bits), cy_(bits), X2_(bits), Y2_(bits), R_(bits) {}

void DirectOrbit::Start(mpfr_srcptr x0, mpfr_srcptr y0, mpfr_srcptr a, mpfr_srcptr b) {
  if (rule_ == DeepRule::kConnset5) {
    mpfr_set_zero(X2_, 1);
    StartAt(X2_, X2_, x0, y0);
  } else {
    StartAt(x0, y0, IsJulia(rule_) ? a : x0, IsJulia(rule_) ? b : y0);
  }
}

// Each a store of a value of the view's bits, so exact.
void DirectOrbit::StartAt(mpfr_srcptr sx, mpfr_srcptr sy, mpfr_srcptr cx, mpfr_srcptr cy) {
  mpfr_set(x_, sx, MPFR_RNDN);
  mpfr_set(y_, sy, MPFR_RNDN);
  mpfr_set(cx_, cx, MPFR_RNDN);
  mpfr_set(cy_, cy, MPFR_RNDN);
  mpfr_set_ui(M_, 4, MPFR_RNDN);
}

bool DirectOrbit::Test() {
  mpfr_sqr(X2_, x_, MPFR_RNDN);
  mpfr_sqr(Y2_, y_, MPFR_RNDN);
  mpfr_add(R_, X2_, Y2_, MPFR_RNDN);
  if (mpfr_cmp_ui(R_, EscapeLimit(rule_)) > 0) return true;
  if (rule_ == DeepRule::kConnset2 && mpfr_less_p(R_, M_)) mpfr_set(M_, R_, MPFR_RNDN);
  return false;
}

void DirectOrbit::Step() {
  // y = (2·x)·y + cy: the doubling is exact.
  mpfr_mul_2ui(R_, x_, 1, MPFR_RNDN);
  mpfr_mul(y_, R_, y_, MPFR_RNDN);
  mpfr_add(y_, y_, cy_, MPFR_RNDN);
  // x = (X2 − Y2) + cx
  mpfr_sub(x_, X2_, Y2_, MPFR_RNDN);
  mpfr_add(x_, x_, cx_, MPFR_RNDN);
}

std::int32_t DirectOrbit::Finish(std::int32_t escaped) const {
  if (escaped != 0) return rule_ == DeepRule::kFillset11 ? 7 : escaped;
  if (rule_ != DeepRule::kConnset2) return 0;
  BigReal scaled(mpfr_get_prec(M_));
  mpfr_mul_ui(scaled, M_, 200, MPFR_RNDN);
  return static_cast<std::int32_t>(mpfr_get_si(scaled, MPFR_RNDD));
}

// Equal values with equal signs: +0 and −0 are told apart, which can only
// miss a repeat, never make one up.
static bool Same(mpfr_srcptr a, mpfr_srcptr b) {
  return mpfr_equal_p(a, b) && mpfr_signbit(a) == mpfr_signbit(b);
}

bool DirectOrbit::SameState(const DirectOrbit& other) const {
  return Same(x_, other.x_) && Same(y_, other.y_) && Same(M_, other.M_);
}

void DirectOrbit::CopyState(const DirectOrbit& from) {
  mpfr_set(x_, from.x_, MPFR_RNDN);
  mpfr_set(y_, from.y_, MPFR_RNDN);
  mpfr_set(M_, from.M_, MPFR_RNDN);
}

// The frame's loop head: for k = 1 to N, the state compared with the one
// saved last (RepeatSchedule) before the iteration.
// A repeat ends the loop as after its last iteration, where the counter's
// step past the largest count is an Overflow.
DirectCount DirectLoop::Count(mpfr_srcptr x0, mpfr_srcptr y0, mpfr_srcptr a, mpfr_srcptr b, std::int32_t N,
                              const std::function<void()>& poll) {
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  orbit_.Start(x0, y0, a, b);
  RepeatSchedule repeats;
  for (std::int64_t k = 1; k <= N; ++k) {
    if (poll && (k & 63) == 0) poll();
    if (repeats.Compares() && orbit_.SameState(saved_)) break;
    if (repeats.Saves()) saved_.CopyState(orbit_);
    if (orbit_.Test()) return {orbit_.Finish(static_cast<std::int32_t>(k)), false};
    orbit_.Step();
  }
  if (N == kLargest) return {0, true};
  return {orbit_.Finish(0), false};
}

}  // namespace fx
