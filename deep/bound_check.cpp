#include "deep/bound_check.hpp"

#include <cfenv>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "deep/orbit/upward_rounding.hpp"

namespace fx {
namespace {

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

}  // namespace

BoundCheck::BoundCheck(DeepRule rule, const PixelPlane& plane, int J, int I)
    : direct_(rule, mpfr_get_prec(plane.X0(0))),
      dx_(2 * mpfr_get_prec(plane.X0(0)) + 64),
      dy_(2 * mpfr_get_prec(plane.X0(0)) + 64),
      t_(64),
      word_(53),
      J_(J),
      I_(I) {
  NearestRounding nearest;
  direct_.Start(plane.X0(J), plane.Y0(I), plane.A(), plane.B());
}

void BoundCheck::Hold(std::int64_t k, const ReferenceOrbit& orbit, std::int64_t m, long double a, long double b,
                      long double E) {
  NearestRounding nearest;
  mpfr_sub(dx_, direct_.x(), orbit.ExactX(m), MPFR_RNDN);
  mpfr_set_ld(t_, a, MPFR_RNDN);
  mpfr_sub(dx_, dx_, t_, MPFR_RNDN);
  mpfr_sub(dy_, direct_.y(), orbit.ExactY(m), MPFR_RNDN);
  mpfr_set_ld(t_, b, MPFR_RNDN);
  mpfr_sub(dy_, dy_, t_, MPFR_RNDN);
  mpfr_hypot(dx_, dx_, dy_, MPFR_RNDU);
  if (mpfr_cmp_ld(dx_, E) > 0) Throw(k, static_cast<double>(E));
}

void BoundCheck::Throw(std::int64_t k, double E) const {
  throw std::logic_error("bound broken at pixel (" + std::to_string(J_) + ", " + std::to_string(I_) +
                         "), iteration " + std::to_string(k) + ": |z - (Z + d)| = " +
                         Num(mpfr_get_d(dx_, MPFR_RNDU)) + " > E = " + Num(E));
}

void BoundCheck::Hold(std::int64_t k, const ReferenceOrbit& orbit, std::int64_t m, dw::DoubleWord a,
                      dw::DoubleWord b, double E) {
  NearestRounding nearest;
  auto word = [&](dw::DoubleWord v) {
    if (!dw::ExactValue(v, word_)) {
      throw std::logic_error("not a double-word at pixel (" + std::to_string(J_) + ", " + std::to_string(I_) + ")");
    }
    return word_.get();
  };
  mpfr_sub(dx_, direct_.x(), orbit.ExactX(m), MPFR_RNDN);
  mpfr_sub(dx_, dx_, word(a), MPFR_RNDN);
  mpfr_sub(dy_, direct_.y(), orbit.ExactY(m), MPFR_RNDN);
  mpfr_sub(dy_, dy_, word(b), MPFR_RNDN);
  mpfr_hypot(dx_, dx_, dy_, MPFR_RNDU);
  if (mpfr_cmp_d(dx_, E) > 0) Throw(k, E);
}

void BoundCheck::Decided(std::int64_t k, bool fired, long double M_lo, long double M_hi) {
  NearestRounding nearest;
  const std::string where = " at pixel (" + std::to_string(J_) + ", " + std::to_string(I_) + "), iteration " +
                            std::to_string(k);
  if (direct_.Test() != fired) throw std::logic_error("test decided otherwise than the direct loop" + where);
  if (fired) return;
  if (mpfr_cmp_ld(direct_.M(), M_lo) < 0 || mpfr_cmp_ld(direct_.M(), M_hi) > 0) {
    throw std::logic_error("M outside its bounds" + where);
  }
  direct_.Step();
}

}  // namespace fx
