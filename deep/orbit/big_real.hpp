#pragma once
// Binary floating-point numbers of a chosen number of significand bits,
// owning their limbs: allocated once, then computed in place by the MPFR
// calls that take them, so that no loop allocates. One alone, or a run of
// them sharing one block.
#include <mpfr.h>

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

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

// Numbers of one precision added one after the other, their limbs in one
// block that grows as they come: a long run of values kept without an
// allocation each. Adding one may move the others.
class BigRealList {
 public:
  BigRealList() = default;
  explicit BigRealList(mpfr_prec_t bits) : bits_(bits), limbs_each_(mpfr_custom_get_size(bits) / sizeof(mp_limb_t)) {}
  BigRealList(const BigRealList&) = delete;
  BigRealList& operator=(const BigRealList&) = delete;
  BigRealList(BigRealList&&) = default;
  BigRealList& operator=(BigRealList&&) = default;

  // v as the next number: exactly, where v has no more bits than these, as
  // a BigReal made from it would be.
  void Add(mpfr_srcptr v) {
    const mp_limb_t* before = limbs_.data();
    limbs_.resize(limbs_.size() + limbs_each_);
    if (limbs_.data() != before) {
      for (std::size_t i = 0; i < heads_.size(); ++i) mpfr_custom_move(&heads_[i], &limbs_[i * limbs_each_]);
    }
    mp_limb_t* limbs = &limbs_[heads_.size() * limbs_each_];
    mpfr_custom_init(limbs, bits_);
    mpfr_ptr x = &heads_.emplace_back();
    mpfr_custom_init_set(x, MPFR_ZERO_KIND, 0, bits_, limbs);
    mpfr_set(x, v, MPFR_RNDN);
  }
  std::size_t size() const { return heads_.size(); }
  mpfr_srcptr operator[](std::size_t i) const { return &heads_[i]; }

 private:
  using Head = std::remove_extent_t<mpfr_t>;
  mpfr_prec_t bits_ = 0;
  std::size_t limbs_each_ = 0;
  std::vector<Head> heads_;
  std::vector<mp_limb_t> limbs_;
};

}  // namespace fx
