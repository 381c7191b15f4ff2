#include "deep/orbit/view_bounds.hpp"

#include <algorithm>

#include "deep/orbit/big_real.hpp"

namespace fx {

ViewBounds BoundsOf(mpfr_prec_t bits, unsigned L, double c1) {
  const mpfr_prec_t p = bits + 64;
  BigReal root(p), one_u(p), t(p), s(p);
  ViewBounds b{};
  // √L/(1 + u), rounded down all the way; √L/(1 − u), up.
  mpfr_set_ui_2exp(t, 1, -bits, MPFR_RNDN);
  mpfr_add_ui(one_u, t, 1, MPFR_RNDN);  // 1 + u, exact at bits + 64
  mpfr_sqrt_ui(root, L, MPFR_RNDD);
  mpfr_div(s, root, one_u, MPFR_RNDD);
  b.stay_limit = mpfr_get_d(s, MPFR_RNDD);
  mpfr_sqr(s, one_u, MPFR_RNDU);
  b.grow2 = mpfr_get_d(s, MPFR_RNDU);
  mpfr_ui_sub(one_u, 1, t, MPFR_RNDN);  // 1 − u, exact
  mpfr_sqrt_ui(root, L, MPFR_RNDU);
  mpfr_div(s, root, one_u, MPFR_RNDU);
  b.escape_limit = mpfr_get_d(s, MPFR_RNDU);
  mpfr_sqr(s, one_u, MPFR_RNDD);
  b.shrink2 = mpfr_get_d(s, MPFR_RNDD);
  // 5.0001·u, and 1.0001·c1·u + 6·2^emin, up.
  mpfr_set_ui(s, 50001, MPFR_RNDN);
  mpfr_div_ui(s, s, 10000, MPFR_RNDU);
  mpfr_mul(s, s, t, MPFR_RNDU);
  b.per_square = mpfr_get_d(s, MPFR_RNDU);
  b.per_square_wide = mpfr_get_ld(s, MPFR_RNDU);
  mpfr_set_ui(s, 38286, MPFR_RNDN);
  mpfr_div_ui(s, s, 10000, MPFR_RNDU);
  mpfr_mul(s, s, t, MPFR_RNDU);
  b.per_square_close = mpfr_get_d(s, MPFR_RNDU);
  mpfr_set_d(s, c1, MPFR_RNDU);
  mpfr_mul_ui(s, s, 10001, MPFR_RNDU);
  mpfr_div_ui(s, s, 10000, MPFR_RNDU);
  mpfr_mul(s, s, t, MPFR_RNDU);
  mpfr_set_ui_2exp(root, 6, mpfr_get_emin(), MPFR_RNDU);
  mpfr_add(s, s, root, MPFR_RNDU);
  b.per_constant = mpfr_get_d(s, MPFR_RNDU);
  b.per_constant_wide = mpfr_get_ld(s, MPFR_RNDU);
  return b;
}

Offset OffsetOf(mpfr_srcptr v, mpfr_srcptr ref) {
  const mpfr_prec_t p = std::max(mpfr_get_prec(v), mpfr_get_prec(ref)) + 64;
  BigReal d(p), e(p), t(p), f(p);
  mpfr_sub(d, v, ref, MPFR_RNDN);  // within 2^-p·|d| of v − ref
  mpfr_abs(t, d, MPFR_RNDN);
  mpfr_mul_2si(t, t, -p, MPFR_RNDU);
  // d − Δ is exact at p bits (Δ is d rounded to a coarser grid); rounded
  // up all the same.
  auto error_of = [&](auto rounded) {
    mpfr_set_ld(f, static_cast<long double>(rounded), MPFR_RNDN);  // exact: p ≥ 64
    mpfr_sub(e, d, f, MPFR_RNDU);
    mpfr_abs(e, e, MPFR_RNDN);
    mpfr_add(e, e, t, MPFR_RNDU);
  };
  Offset o{};
  o.narrow.d = mpfr_get_d(d, MPFR_RNDN);
  error_of(o.narrow.d);
  o.narrow.err = mpfr_get_d(e, MPFR_RNDU);
  o.wide.d = mpfr_get_ld(d, MPFR_RNDN);
  error_of(o.wide.d);
  o.wide.err = mpfr_get_ld(e, MPFR_RNDU);
  // The double-word of d, within dw_err of v − ref: its own error and t.
  double own = 0;
  o.dw = dw::DoubleWordOf(d, &own);
  mpfr_set_d(e, own, MPFR_RNDN);
  mpfr_add(e, e, t, MPFR_RNDU);
  o.dw_err = mpfr_get_d(e, MPFR_RNDU);
  return o;
}

}  // namespace fx
