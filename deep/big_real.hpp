#pragma once
// A binary floating-point number of a chosen number of significand bits,
// owning its limbs: allocated once, then computed in place by the MPFR
// calls that take it, so that no loop allocates.
#include <mpfr.h>

#include <utility>

namespace fx {

class BigReal {
 public:
  explicit BigReal(mpfr_prec_t bits) { mpfr_init2(v_, bits); }
  ~BigReal() {
    if (v_->_mpfr_d != nullptr) mpfr_clear(v_);
  }
  // A copy of `v` at its own precision, exact.
  explicit BigReal(mpfr_srcptr v) : BigReal(mpfr_get_prec(v)) { mpfr_set(v_, v, MPFR_RNDN); }
  BigReal(const BigReal& other) : BigReal(other.get()) {}
  BigReal(BigReal&& other) noexcept {
    *v_ = *other.v_;
    other.v_->_mpfr_d = nullptr;
  }
  BigReal& operator=(const BigReal&) = delete;
  BigReal& operator=(BigReal&&) = delete;

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }
  operator mpfr_ptr() { return v_; }
  operator mpfr_srcptr() const { return v_; }

 private:
  mpfr_t v_;
};

}  // namespace fx
