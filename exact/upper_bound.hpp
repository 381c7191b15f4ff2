#pragma once
// A number known only from above: m·2^e, m a double in [1, 2) (or 0, or
// +∞) and e a 64-bit exponent, so that a ball's radius, which may lie far
// below the doubles' range (a pixel spacing of 2^-3300 and less), is kept
// and summed without a call into MPFR. Every operation's result is at
// least the exact one: it computes in doubles and takes the next double
// up, which lies above the exact result whatever the processor's
// rounding (a correctly rounded result is within one spacing of the exact
// one, on its side of the next double). Exponents past ±2^61 are taken to
// 2^-2^61 (larger than the value: still a bound) or to +∞.
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace fx {

// mpfr_number_p without the call (NaN and ±∞ are read from the exponent
// field, as the library's own macros read it).
inline bool IsNumber(mpfr_srcptr v) { return !mpfr_nan_p(v) && !mpfr_inf_p(v); }

// The doubles next to v, above and below (v itself where it is already
// that end, or not a number): without a call into the library.
inline double NextUp(double v) {
  if (!(v < std::numeric_limits<double>::infinity())) return v;
  if (v == 0) return std::numeric_limits<double>::denorm_min();
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  return std::bit_cast<double>(v > 0 ? bits + 1 : bits - 1);
}
inline double NextDown(double v) { return -NextUp(-v); }
// 2^e exactly, for e in [−1022, 1023].
inline double TwoTo(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52); }

class UpperBound {
  friend class PowerSum;

 public:
  constexpr UpperBound() = default;
  static UpperBound Infinite() { return {std::numeric_limits<double>::infinity(), 0}; }
  static UpperBound PowerOfTwo(std::int64_t e) { return Normal(1.0, e); }
  // A double's own value, exactly (d ≥ 0, finite or +∞): a normal one's
  // exponent and significand from its bits.
  static UpperBound OfDouble(double d) {
    if (!(d > 0)) return {};
    if (std::isinf(d)) return Infinite();
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0) {  // below the normal range
      int e = 0;
      const double m = std::frexp(d, &e);  // exact: [0.5, 1)
      return Normal(2 * m, e - 1);
    }
    return {std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52)),
            biased - 1023};
  }
  // At least |v|, of any precision (+∞ where v is not a number).
  static UpperBound Of(mpfr_srcptr v) {
    if (mpfr_zero_p(v)) return {};
    if (!IsNumber(v)) return Infinite();
    long e = 0;
    const double d = mpfr_get_d_2exp(&e, v, MPFR_RNDA);  // |d| in [0.5, 1], |d|·2^e ≥ |v|
    return Normal(2 * std::fabs(d), static_cast<std::int64_t>(e) - 1);
  }

  bool zero() const { return m_ == 0; }
  bool infinite() const { return std::isinf(m_); }
  double mantissa() const { return m_; }
  std::int64_t exponent() const { return e_; }

  // The value as a double rounded up (+∞ above the doubles' range; the
  // least normal double below it, which is larger).
  double DoubleUp() const {
    if (zero() || infinite()) return m_;
    if (e_ > 1000) return std::numeric_limits<double>::infinity();
    if (e_ < -1000) return 0x1p-1000;
    return m_ * TwoTo(static_cast<int>(e_));  // exact
  }
  // The value into `to`, rounded up (exact where `to` has 53 bits or more
  // and the value is in its exponent range).
  void To(mpfr_ptr to) const {
    if (zero()) {
      mpfr_set_zero(to, 1);
      return;
    }
    if (infinite()) {
      mpfr_set_inf(to, 1);
      return;
    }
    mpfr_set_d(to, m_, MPFR_RNDU);
    mpfr_mul_2si(to, to, static_cast<long>(e_), MPFR_RNDU);
  }

  friend UpperBound operator*(UpperBound a, UpperBound b) {
    if (a.zero() || b.zero()) return {};
    if (a.infinite() || b.infinite()) return Infinite();
    return Normal(Next(a.m_ * b.m_), a.e_ + b.e_);
  }
  friend UpperBound operator+(UpperBound a, UpperBound b) {
    if (a.zero()) return b;
    if (b.zero()) return a;
    if (a.infinite() || b.infinite()) return Infinite();
    if (a.e_ < b.e_ || (a.e_ == b.e_ && a.m_ < b.m_)) std::swap(a, b);
    const std::int64_t d = a.e_ - b.e_;
    // b < 2^(e_b + 1) ≤ 2^(e_a − 60) lies below a's last bit, 2^(e_a − 52):
    // the next double up from a's holds the sum.
    if (d > 60) return Normal(Next(a.m_), a.e_);
    return Normal(Next(a.m_ + b.m_ * TwoTo(-static_cast<int>(d))), a.e_);  // the product exact: ≥ 2^-60
  }
  // Twice the value, exactly.
  UpperBound Twice() const { return zero() || infinite() ? *this : Normal(m_, e_ + 1); }
  // At least √v.
  friend UpperBound Sqrt(UpperBound v) {
    if (v.zero() || v.infinite()) return v;
    // An even exponent: m·2^e = (2m)·2^(e−1) with 2m exact.
    const bool odd = (v.e_ & 1) != 0;
    const double m = odd ? 2 * v.m_ : v.m_;
    const std::int64_t e = odd ? v.e_ - 1 : v.e_;
    return Normal(Next(std::sqrt(m)), e / 2);
  }
  // Exact comparison.
  friend bool operator<=(UpperBound a, UpperBound b) {
    if (a.zero() || b.infinite()) return true;
    if (b.zero() || a.infinite()) return false;
    return a.e_ < b.e_ || (a.e_ == b.e_ && a.m_ <= b.m_);
  }

 private:
  constexpr UpperBound(double m, std::int64_t e) : m_(m), e_(e) {}
  static constexpr std::int64_t kFarthest = std::int64_t{1} << 61;
  // The next double above a positive finite one.
  static double Next(double v) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) + 1); }
  // m in [1, 4], 4 where Next carries a product of two mantissas past
  // the top of [2, 4).
  static UpperBound Normal(double m, std::int64_t e) {
    while (m >= 2) m *= 0.5, ++e;  // exact
    if (e > kFarthest) return Infinite();
    if (e < -kFarthest) return {1.0, -kFarthest};
    return {m, e};
  }

  double m_ = 0;
  std::int64_t e_ = 0;
};

// A sum of powers of two 2^e, bounded above without an UpperBound
// addition each: the largest exponent so far, and the sum of the terms
// over that power in a double, each addition rounded up. A term more than
// 2^1000 below the largest is taken as 2^-1000 of it, more than it is.
class PowerSum {
 public:
  void Add(std::int64_t e) {
    if (sum_ == 0 || e > top_) {
      sum_ = sum_ == 0 ? 0 : sum_ * Below(top_ - e);
      top_ = e;
    }
    sum_ = NextUp(sum_ + Below(e - top_));
  }
  UpperBound Bound() const { return sum_ == 0 ? UpperBound{} : UpperBound::Normal(sum_, top_); }

 private:
  // 2^d for d ≤ 0, or 2^-1000 where that is smaller.
  static double Below(std::int64_t d) { return d >= -1000 ? TwoTo(static_cast<int>(d)) : 0x1p-1000; }
  double sum_ = 0;
  std::int64_t top_ = 0;
};

}  // namespace fx
