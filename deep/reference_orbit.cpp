#include "deep/reference_orbit.hpp"

#include <cmath>

#include "deep/direct_orbit.hpp"
#include "deep/upward_rounding.hpp"

namespace fx {

// g = per_square·ζ² + per_constant, ζ = |(X, Y)| + r ≥ |Z|, up.
template <class T>
static void SetStepRounding(ReferencePoint<T>& p, const ViewBounds& b) {
  UpwardRounding up;
  const T zeta = std::sqrt(p.X * p.X + p.Y * p.Y) + p.r;
  p.g = b.PerSquare<T>() * (zeta * zeta) + b.PerConstant<T>();
}

ReferenceOrbit::ReferenceOrbit(mpfr_srcptr sx, mpfr_srcptr sy, mpfr_srcptr cx, mpfr_srcptr cy, unsigned L,
                               std::int64_t last_wanted, bool keep_exact, const ViewBounds& bounds) {
  const mpfr_prec_t bits = mpfr_get_prec(cx);
  // The direct loop itself, from the start and with the constant given: its
  // steps are those of every one of the four rules, its test that of the
  // limit asked for.
  DirectOrbit orbit(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
  orbit.StartAt(sx, sy, cx, cy);
  BigReal e(bits), f(bits), g(bits + 64);
  // r ≥ |X − Zx| + |Y − Zy| of the point in a format; the differences are
  // exact, rounded up all the same.
  auto distance = [&](long double X, long double Y) {
    mpfr_set_ld(g, X, MPFR_RNDN);
    mpfr_sub(e, orbit.x(), g, MPFR_RNDU);
    mpfr_abs(e, e, MPFR_RNDN);
    mpfr_set_ld(g, Y, MPFR_RNDN);
    mpfr_sub(f, orbit.y(), g, MPFR_RNDU);
    mpfr_abs(f, f, MPFR_RNDN);
    mpfr_add(e, e, f, MPFR_RNDU);
  };
  narrow_.reserve(static_cast<size_t>(last_wanted + 1));
  wide_.reserve(static_cast<size_t>(last_wanted + 1));
  for (std::int64_t i = 0;; ++i) {
    ReferencePoint<double> p{mpfr_get_d(orbit.x(), MPFR_RNDN), mpfr_get_d(orbit.y(), MPFR_RNDN), 0, 0};
    ReferencePoint<long double> q{mpfr_get_ld(orbit.x(), MPFR_RNDN), mpfr_get_ld(orbit.y(), MPFR_RNDN), 0, 0};
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) break;
    distance(p.X, p.Y);
    p.r = mpfr_get_d(e, MPFR_RNDU);
    distance(q.X, q.Y);
    q.r = mpfr_get_ld(e, MPFR_RNDU);
    SetStepRounding(p, bounds);
    SetStepRounding(q, bounds);
    narrow_.push_back(p);
    wide_.push_back(q);
    if (keep_exact) {
      exact_x_.emplace_back(bits);
      mpfr_set(exact_x_.back(), orbit.x(), MPFR_RNDN);
      exact_y_.emplace_back(bits);
      mpfr_set(exact_y_.back(), orbit.y(), MPFR_RNDN);
    }
    if (i == last_wanted || orbit.Test()) break;
    orbit.Step();
  }
}

}  // namespace fx
