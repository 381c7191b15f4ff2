#pragma once
// The machine's arithmetic, as one small idiom that every formula uses.
//
//   Int16  a 16-bit signed integer; + - * and ++ leave -32768..32767 only
//          through an Overflow error.
//   Real   a named real: always stored in single precision. Assigning an
//          expression to it rounds once to the nearest single value; a value
//          beyond the single range is an Overflow error.
//   Ext    an intermediate: the x87 extended format (64-bit significand).
//          Every operator on Real, Ext and Int16 operands gives an Ext, so a
//          formula written as the rule writes it is evaluated in extended
//          precision, in the written order, and rounded only where it is
//          stored. A comparison takes the unrounded Ext of its left side.
//
// Division by an exact zero is a Division by zero error. Constants of the
// rules are single values: whole numbers, or Real::FromBits of the pattern.
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/platform_error.hpp"

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "the intermediates need the 64-bit-significand extended format");

namespace fx {

class Int16 {
 public:
  constexpr Int16() = default;
  // From an int: the value must already fit.
  constexpr Int16(int v) : v_(Checked(v)) {}  // NOLINT(google-explicit-constructor)

  constexpr int value() const { return v_; }

  constexpr Int16& operator++() { return *this = Int16(v_ + 1); }
  constexpr Int16& operator+=(Int16 o) { return *this = Int16(v_ + o.v_); }
  constexpr Int16& operator-=(Int16 o) { return *this = Int16(v_ - o.v_); }

  friend constexpr Int16 operator+(Int16 a, Int16 b) { return Int16(a.v_ + b.v_); }
  friend constexpr Int16 operator-(Int16 a, Int16 b) { return Int16(a.v_ - b.v_); }
  friend constexpr Int16 operator*(Int16 a, Int16 b) { return Int16(a.v_ * b.v_); }
  friend constexpr Int16 operator-(Int16 a) { return Int16(-a.v_); }
  friend constexpr bool operator==(Int16 a, Int16 b) = default;
  friend constexpr auto operator<=>(Int16 a, Int16 b) = default;

 private:
  static constexpr int16_t Checked(int v) {
    if (v < -32768 || v > 32767) Raise(ErrorKind::Overflow);
    return static_cast<int16_t>(v);
  }
  int16_t v_ = 0;
};

// Remainder of the division truncated toward zero: the sign of the dividend.
constexpr Int16 Rem(Int16 a, Int16 b) {
  if (b.value() == 0) Raise(ErrorKind::DivisionByZero);
  return Int16(a.value() % b.value());
}

class Real;

class Ext {
 public:
  constexpr Ext(long double v) : v_(v) {}                 // NOLINT
  constexpr Ext(int v) : v_(v) {}                         // NOLINT
  constexpr Ext(Int16 v) : v_(v.value()) {}               // NOLINT
  constexpr Ext(float v) : v_(v) {}                       // NOLINT
  constexpr long double value() const { return v_; }

 private:
  long double v_;
};

class Real {
 public:
  constexpr Real() = default;
  constexpr Real(float v) : f_(v) {}                       // NOLINT
  // The store: one rounding to single precision.
  constexpr Real(Ext e) : f_(Store(e.value())) {}          // NOLINT
  constexpr Real(int v) : f_(Store(v)) {}                  // NOLINT
  constexpr Real(Int16 v) : f_(static_cast<float>(v.value())) {}  // NOLINT

  static constexpr Real FromBits(uint32_t bits) { return Real(std::bit_cast<float>(bits)); }
  constexpr uint32_t bits() const { return std::bit_cast<uint32_t>(f_); }
  constexpr float value() const { return f_; }
  constexpr operator Ext() const { return Ext(static_cast<long double>(f_)); }  // NOLINT

 private:
  static constexpr float Store(long double v) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) {
      if (std::isnan(v)) Raise(ErrorKind::IllegalFunctionCall);
      Raise(ErrorKind::Overflow);
    }
    return f;
  }
  float f_ = 0.0f;
};

constexpr Ext operator+(Ext a, Ext b) { return a.value() + b.value(); }
constexpr Ext operator-(Ext a, Ext b) { return a.value() - b.value(); }
constexpr Ext operator*(Ext a, Ext b) { return a.value() * b.value(); }
constexpr Ext operator/(Ext a, Ext b) {
  if (b.value() == 0) Raise(ErrorKind::DivisionByZero);
  return a.value() / b.value();
}
constexpr Ext operator-(Ext a) { return -a.value(); }

constexpr bool operator<(Ext a, Ext b) { return a.value() < b.value(); }
constexpr bool operator>(Ext a, Ext b) { return a.value() > b.value(); }
constexpr bool operator<=(Ext a, Ext b) { return a.value() <= b.value(); }
constexpr bool operator>=(Ext a, Ext b) { return a.value() >= b.value(); }
constexpr bool operator==(Ext a, Ext b) { return a.value() == b.value(); }
constexpr bool operator!=(Ext a, Ext b) { return a.value() != b.value(); }

// The real functions, each of an extended argument with an extended result.
inline Ext Abs(Ext a) { return fabsl(a.value()); }
inline Ext Sqrt(Ext a) {
  if (a.value() < 0) Raise(ErrorKind::IllegalFunctionCall);
  return sqrtl(a.value());
}
inline Ext Log(Ext a) {
  if (!(a.value() > 0)) Raise(ErrorKind::IllegalFunctionCall);
  return logl(a.value());
}
inline Ext Exp(Ext a) { return expl(a.value()); }
inline Ext Sin(Ext a) { return sinl(a.value()); }
inline Ext Cos(Ext a) { return cosl(a.value()); }

// Conversions of a real to a 16-bit integer. Adding and taking away
// 1.5 × 2^63 rounds an extended value to the nearest whole number (a tie to
// the even one) in the unit's own rounding, with no change of its control
// word, which is what makes the library's floor and rint slow here.
namespace detail {
inline long double NearestWhole(long double v) {
  constexpr long double kShift = 0x1.8p63L;
  return (v + kShift) - kShift;
}
inline Int16 WholeToInt16(long double whole) {
  if (!(whole >= -32768.0L && whole <= 32767.0L)) Raise(ErrorKind::Overflow);
  return Int16(static_cast<int>(static_cast<double>(whole)));  // exact: a whole number
}
}  // namespace detail

// ⌊a⌋ (rounded down).
inline Int16 FloorToInt16(Ext a) {
  const long double v = a.value();
  if (!(v > -65536.0L && v < 65536.0L)) Raise(ErrorKind::Overflow);  // also NaN
  long double whole = detail::NearestWhole(v);
  if (whole > v) whole -= 1;
  return detail::WholeToInt16(whole);
}
// The nearest integer, a tie going to the even one.
inline Int16 RoundToInt16(Ext a) {
  const long double v = a.value();
  if (!(v > -65536.0L && v < 65536.0L)) Raise(ErrorKind::Overflow);
  return detail::WholeToInt16(detail::NearestWhole(v));
}

}  // namespace fx
