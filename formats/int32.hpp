#pragma once
// A 32-bit signed whole number, checked as Int16 is: + - * and ++ leave
// -2147483648..2147483647 only through an Overflow error. The wider formats
// count with it (their N, counter and counts), so that deep views may run
// past 32767 iterations.
#include <cstdint>
#include <limits>

#include "platform/platform_error.hpp"

namespace fx {

class Int32 {
 public:
  constexpr Int32() = default;
  constexpr Int32(int v) : v_(v) {}  // NOLINT(google-explicit-constructor): every int fits

  constexpr int value() const { return v_; }

  constexpr Int32& operator++() { return *this = *this + 1; }
  constexpr Int32& operator+=(Int32 o) { return *this = *this + o; }
  constexpr Int32& operator-=(Int32 o) { return *this = *this - o; }

  friend constexpr Int32 operator+(Int32 a, Int32 b) { return Checked(int64_t{a.v_} + b.v_); }
  friend constexpr Int32 operator-(Int32 a, Int32 b) { return Checked(int64_t{a.v_} - b.v_); }
  friend constexpr Int32 operator*(Int32 a, Int32 b) { return Checked(int64_t{a.v_} * b.v_); }
  friend constexpr Int32 operator-(Int32 a) { return Checked(-int64_t{a.v_}); }
  friend constexpr bool operator==(Int32 a, Int32 b) = default;
  friend constexpr auto operator<=>(Int32 a, Int32 b) = default;

  // Remainder of the division truncated toward zero: the sign of the dividend.
  friend constexpr Int32 Rem(Int32 a, Int32 b) {
    if (b.v_ == 0) Raise(ErrorKind::DivisionByZero);
    return Checked(int64_t{a.v_} % b.v_);
  }

 private:
  static constexpr Int32 Checked(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      Raise(ErrorKind::Overflow);
    }
    return Int32(static_cast<int>(v));
  }
  int32_t v_ = 0;
};

}  // namespace fx
