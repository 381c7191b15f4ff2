/*
 * Turns a view's decimal corners and constant into one coordinate per column and one per row, or
 * takes over lists already computed.
 */
#include "deep/orbit/pixel_plane.hpp"

#include <stdexcept>
#include <utility>

namespace fx {

void SetFromDecimal(mpfr_ptr to, const std::string& text) {
  // The whole string must parse: trailing characters after the digits make mpfr_set_str return
  // nonzero too.
  if (mpfr_set_str(to, text.c_str(), 10, MPFR_RNDN) != 0) throw std::invalid_argument("not a number: " + text);
}

PixelPlane::PixelPlane(std::vector<BigReal> x0, std::vector<BigReal> y0, BigReal a, BigReal b)
    : x0_(std::move(x0)), y0_(std::move(y0)), a_(std::move(a)), b_(std::move(b)) {}

// a_ and b_ get their precision here, because SetFromDecimal rounds to whatever precision its
// target already has.
PixelPlane::PixelPlane(const DeepView& view) : a_(view.bits), b_(view.bits) {
  const mpfr_prec_t bits = view.bits;
  BigReal xmin(bits), xmax(bits), ymin(bits), ymax(bits), dx(bits), dy(bits);
  SetFromDecimal(xmin, view.Xmin);
  SetFromDecimal(xmax, view.Xmax);
  SetFromDecimal(ymin, view.Ymin);
  SetFromDecimal(ymax, view.Ymax);
  SetFromDecimal(a_, view.A);
  SetFromDecimal(b_, view.B);
  mpfr_sub(dx, xmax, xmin, MPFR_RNDN);
  mpfr_div_si(dx, dx, view.WX - 1, MPFR_RNDN);
  mpfr_sub(dy, ymax, ymin, MPFR_RNDN);
  mpfr_div_si(dy, dy, view.WY - 1, MPFR_RNDN);
  x0_.reserve(static_cast<size_t>(view.WX));
  for (int J = 0; J < view.WX; ++J) {
    BigReal& x0 = x0_.emplace_back(bits);
    // Multiplying by J instead of adding dx repeatedly keeps rounding errors from accumulating
    // across columns: from −2 to 2 with WX = 5, dx = 1 and J = 3 gives 1.
    mpfr_mul_si(x0, dx, J, MPFR_RNDN);
    mpfr_add(x0, x0, xmin, MPFR_RNDN);
  }
  y0_.reserve(static_cast<size_t>(view.WY));
  for (int I = 0; I < view.WY; ++I) {
    BigReal& y0 = y0_.emplace_back(bits);
    mpfr_mul_si(y0, dy, I, MPFR_RNDN);
    // y0 holds I·dy until this subtraction overwrites it; row 0 is exactly ymax, and later rows go
    // down.
    mpfr_sub(y0, ymax, y0, MPFR_RNDN);
  }
}

}  // namespace fx
