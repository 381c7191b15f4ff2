#include "deep/orbit/double_word.hpp"

#include <algorithm>

#include "deep/orbit/big_real.hpp"

namespace fx::dw {

// Each subtraction is exact: hi is v rounded to a coarser grid (a normal
// double, at least kTiny) or 0, so v − hi lies on v's own grid and below
// |v|; the same for lo against v − hi. They round away from 0 all the same,
// so that the error's magnitude is never taken below its own.
DoubleWord DoubleWordOf(mpfr_srcptr v, double* err) {
  BigReal e(mpfr_get_prec(v) + 64);
  mpfr_set(e, v, MPFR_RNDN);
  DoubleWord x{mpfr_get_d(e, MPFR_RNDN), 0};
  if (std::fabs(x.hi) < kTiny) x.hi = 0;
  mpfr_sub_d(e, e, x.hi, MPFR_RNDA);
  x.lo = mpfr_get_d(e, MPFR_RNDN);
  // Half an ulp of hi, 2^(exponent − 53): lo at it or past it (a tie), or
  // below kTiny, is left in the error.
  const double half_ulp = x.hi == 0 ? 0 : std::ldexp(1.0, std::ilogb(x.hi) - 53);
  if (std::fabs(x.lo) < kTiny || std::fabs(x.lo) >= half_ulp) x.lo = 0;
  mpfr_sub_d(e, e, x.lo, MPFR_RNDA);
  mpfr_abs(e, e, MPFR_RNDN);
  *err = mpfr_get_d(e, MPFR_RNDU);
  return x;
}

// A finite nonzero double f·2^e (frexp's e) has its bits from 2^(e−1) down
// to 2^(e−53), a subnormal's no lower: the sum's lie from 2^max(e) (a
// carry) down to 2^(min(e)−53).
bool ExactValue(DoubleWord x, mpfr_ptr r) {
  if (!std::isfinite(x.hi) || !std::isfinite(x.lo)) return false;
  int e_hi = 0, e_lo = 0;
  std::frexp(x.hi, &e_hi);
  std::frexp(x.lo, &e_lo);
  const bool both = x.hi != 0 && x.lo != 0;
  mpfr_set_prec(r, both ? std::max(e_hi, e_lo) - std::min(e_hi, e_lo) + 54 : 53);
  mpfr_set_d(r, x.hi, MPFR_RNDN);
  mpfr_add_d(r, r, x.lo, MPFR_RNDN);  // exact
  return mpfr_get_d(r, MPFR_RNDN) == x.hi;
}

}  // namespace fx::dw
