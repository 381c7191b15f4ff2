#pragma once
// DoubleFormat and ExtendedFormat (formats/number_format.hpp): every real
// value, named or intermediate, an IEEE-754 binary64 double, or the x87
// extended format with its 64-bit significand; each + − × ÷ the processor's
// own, rounded to nearest with ties to even, in the written order (the suite
// is built without contraction into fused multiply-adds), subnormal values as
// the processor has them. An intermediate may be infinite or undefined and
// takes part in what follows as IEEE arithmetic has it; only its store
// raises. fabs and sqrt are the processor's (exact, and correctly rounded);
// exp, log, sin and cos are correctly rounded to the format
// (formats/correct_functions.hpp).
//
// A named value is an intermediate that has been stored: IeeeReal derives
// from IeeeExt, so it takes part in every operator as itself.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "formats/correct_functions.hpp"
#include "formats/format_text.hpp"
#include "formats/int32.hpp"
#include "machine/arith.hpp"

namespace fx {

template <class T>
class IeeeExt {
 public:
  constexpr IeeeExt(T v) : v_(v) {}                     // NOLINT(google-explicit-constructor)
  constexpr IeeeExt(int v) : v_(v) {}                   // NOLINT
  constexpr IeeeExt(float v) : v_(v) {}                 // NOLINT
  constexpr IeeeExt(Int16 v) : v_(v.value()) {}         // NOLINT
  constexpr IeeeExt(Int32 v) : v_(v.value()) {}         // NOLINT
  constexpr IeeeExt(Real single) : v_(single.value()) {}  // NOLINT: a rule's constant, exactly
  constexpr T value() const { return v_; }

  friend IeeeExt operator+(IeeeExt a, IeeeExt b) { return a.v_ + b.v_; }
  friend IeeeExt operator-(IeeeExt a, IeeeExt b) { return a.v_ - b.v_; }
  friend IeeeExt operator*(IeeeExt a, IeeeExt b) { return a.v_ * b.v_; }
  friend IeeeExt operator/(IeeeExt a, IeeeExt b) {
    if (b.v_ == 0) Raise(ErrorKind::DivisionByZero);
    return a.v_ / b.v_;
  }
  friend IeeeExt operator-(IeeeExt a) { return -a.v_; }

  friend bool operator<(IeeeExt a, IeeeExt b) { return a.v_ < b.v_; }
  friend bool operator>(IeeeExt a, IeeeExt b) { return a.v_ > b.v_; }
  friend bool operator<=(IeeeExt a, IeeeExt b) { return a.v_ <= b.v_; }
  friend bool operator>=(IeeeExt a, IeeeExt b) { return a.v_ >= b.v_; }
  friend bool operator==(IeeeExt a, IeeeExt b) { return a.v_ == b.v_; }

  friend IeeeExt Abs(IeeeExt a) { return std::fabs(a.v_); }
  friend IeeeExt Sqrt(IeeeExt a) {
    if (a.v_ < 0) Raise(ErrorKind::IllegalFunctionCall);
    return std::sqrt(a.v_);
  }
  friend IeeeExt Log(IeeeExt a) {
    if (!(a.v_ > 0)) Raise(ErrorKind::IllegalFunctionCall);
    return CorrectLog(a.v_);
  }
  friend IeeeExt Exp(IeeeExt a) { return CorrectExp(a.v_); }
  friend IeeeExt Sin(IeeeExt a) { return CorrectSin(a.v_); }
  friend IeeeExt Cos(IeeeExt a) { return CorrectCos(a.v_); }

 private:
  T v_;
};

template <class T>
class IeeeReal : public IeeeExt<T> {
 public:
  constexpr IeeeReal() : IeeeExt<T>(T(0)) {}
  // The store.
  constexpr IeeeReal(IeeeExt<T> e) : IeeeExt<T>(Stored(e.value())) {}  // NOLINT
  constexpr IeeeReal(int v) : IeeeExt<T>(v) {}                          // NOLINT
  constexpr IeeeReal(float v) : IeeeExt<T>(v) {}                        // NOLINT
  constexpr IeeeReal(Int16 v) : IeeeExt<T>(v) {}                        // NOLINT
  constexpr IeeeReal(Int32 v) : IeeeExt<T>(v) {}                        // NOLINT
  constexpr IeeeReal(Real single) : IeeeExt<T>(single) {}               // NOLINT

 private:
  static constexpr T Stored(T v) {
    if (std::isnan(v)) Raise(ErrorKind::IllegalFunctionCall);
    if (std::isinf(v)) Raise(ErrorKind::Overflow);
    return v;
  }
};

template <class T>
struct IeeeFormat {
  using Real = IeeeReal<T>;
  using Ext = IeeeExt<T>;
  using Int = Int32;
  using KeptCount = int32_t;
  static constexpr int kIntMax = 2147483647;
  // A point's loop may run 2^31 iterations: it looks at the break key
  // every few thousand, some microseconds apart.
  static constexpr int kIterationsPerBreakPoll = 4096;
  // The value's bits: the x87 format's ten bytes, not the padding after them.
  static constexpr size_t kValueBytes = sizeof(T) == sizeof(double) ? sizeof(double) : 10;
  static bool Same(const Real& a, const Real& b) {
    const T u = a.value(), v = b.value();
    return std::memcmp(&u, &v, kValueBytes) == 0;
  }
  // formats/format_text.hpp
  static std::optional<Real> Parse(std::string_view text);
  static std::string Text(const Real& value);
  static std::optional<Int> ParseInt(std::string_view text) { return ParseInteger32(text); }
  static Int FloorToInt(Ext e) {
    const T v = e.value();
    if (!(v >= T(-2147483648.0) && v < T(2147483648.0))) Raise(ErrorKind::Overflow);  // also NaN
    return Int(static_cast<int>(std::floor(v)));
  }
};

template <>
std::optional<IeeeReal<double>> IeeeFormat<double>::Parse(std::string_view text);
template <>
std::optional<IeeeReal<long double>> IeeeFormat<long double>::Parse(std::string_view text);
template <>
std::string IeeeFormat<double>::Text(const Real& value);
template <>
std::string IeeeFormat<long double>::Text(const Real& value);

using DoubleFormat = IeeeFormat<double>;
using ExtendedFormat = IeeeFormat<long double>;

}  // namespace fx
