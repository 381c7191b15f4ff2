#pragma once
// BitsFormat (formats/number_format.hpp): every real value, named or
// intermediate, a binary floating-point number of the run's precision (64 to
// 65536 significand bits) in MPFR's default exponent range, no subnormals;
// each operation correctly rounded to nearest, ties to even, as MPFR
// computes it, and exp, log, sin, cos and sqrt likewise.
//
// A value holds one MPFR number of that precision, taken from a pool kept by
// each thread and given back to it: once a loop's first iteration has run,
// its values and intermediates are all numbers the pool already has, and
// every operator computes in place (into the number of an intermediate it is
// handed, or one from the pool), so the loop allocates nothing. A rule's
// constants (whole numbers, single values) enter an operation as they are,
// through MPFR's functions of a long or a double, which are exact.
//
// How a rule runs at BITS bits: SetBitsPrecision(BITS) before the picture,
// then the rule's template with BitsFormat, exactly as for any other format:
//   const Real X2 = x * x;   // one rounding to BITS bits, then the store
// The frame computes dx, dy, x0 and y0 in the format too (frame/pixel_point.hpp).
#include <mpfr.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "formats/format_text.hpp"
#include "formats/int32.hpp"
#include "machine/arith.hpp"

namespace fx {

inline constexpr int kFewestBits = 64;
inline constexpr int kMostBits = 65536;

// The precision of every value made from now on, on any thread.
void SetBitsPrecision(int bits);
int BitsPrecision();

namespace bits_detail {
mpfr_ptr Acquire();         // a number of the current precision, value unset
void Release(mpfr_ptr p);   // back to this thread's pool
}  // namespace bits_detail

class BitsExt;
class BitsReal;

// What may stand beside a value in an operation: a value, or a constant.
template <class T>
concept BitsValue = std::derived_from<std::remove_cvref_t<T>, BitsExt>;
template <class T>
concept BitsConstant = std::same_as<std::remove_cvref_t<T>, int> || std::same_as<std::remove_cvref_t<T>, Int16> ||
                       std::same_as<std::remove_cvref_t<T>, Int32> || std::same_as<std::remove_cvref_t<T>, float> ||
                       std::same_as<std::remove_cvref_t<T>, Real>;
template <class A, class B>
concept BitsOperands = (BitsValue<A> && (BitsValue<B> || BitsConstant<B>)) || (BitsConstant<A> && BitsValue<B>);

namespace bits_detail {
inline long WholeOf(int v) { return v; }
inline long WholeOf(Int16 v) { return v.value(); }
inline long WholeOf(Int32 v) { return v.value(); }
inline double SingleOf(float v) { return v; }
inline double SingleOf(Real v) { return v.value(); }
template <class T>
inline constexpr bool kWhole = std::same_as<std::remove_cvref_t<T>, int> || std::same_as<std::remove_cvref_t<T>, Int16> ||
                               std::same_as<std::remove_cvref_t<T>, Int32>;
}  // namespace bits_detail

class BitsExt {
 public:
  BitsExt() : p_(bits_detail::Acquire()) { mpfr_set_zero(p_, 1); }
  BitsExt(int v) : p_(bits_detail::Acquire()) { mpfr_set_si(p_, v, MPFR_RNDN); }  // NOLINT
  BitsExt(Int16 v) : BitsExt(v.value()) {}                                         // NOLINT
  BitsExt(Int32 v) : BitsExt(v.value()) {}                                         // NOLINT
  BitsExt(float v) : p_(bits_detail::Acquire()) { mpfr_set_flt(p_, v, MPFR_RNDN); }  // NOLINT
  BitsExt(Real single) : BitsExt(single.value()) {}  // NOLINT: a rule's constant, exactly
  BitsExt(const BitsExt& o) : p_(bits_detail::Acquire()) { mpfr_set(p_, o.p_, MPFR_RNDN); }
  BitsExt(BitsExt&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  BitsExt& operator=(const BitsExt& o) {
    if (this != &o) mpfr_set(p_, o.p_, MPFR_RNDN);
    return *this;
  }
  BitsExt& operator=(BitsExt&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~BitsExt() {
    if (p_ != nullptr) bits_detail::Release(p_);
  }

  mpfr_srcptr get() const { return p_; }
  mpfr_ptr get() { return p_; }

  // Each operator: a + b and so on, into an intermediate handed in where
  // there is one, else a fresh one.
  template <class A, class B>
    requires BitsOperands<A, B>
  friend BitsExt operator+(A&& a, B&& b) {
    return Binary<kAdd>(std::forward<A>(a), std::forward<B>(b));
  }
  template <class A, class B>
    requires BitsOperands<A, B>
  friend BitsExt operator-(A&& a, B&& b) {
    return Binary<kSub>(std::forward<A>(a), std::forward<B>(b));
  }
  template <class A, class B>
    requires BitsOperands<A, B>
  friend BitsExt operator*(A&& a, B&& b) {
    return Binary<kMul>(std::forward<A>(a), std::forward<B>(b));
  }
  template <class A, class B>
    requires BitsOperands<A, B>
  friend BitsExt operator/(A&& a, B&& b) {
    return Binary<kDiv>(std::forward<A>(a), std::forward<B>(b));
  }
  template <BitsValue A>
  friend BitsExt operator-(A&& a) {
    return Unary(mpfr_neg, std::forward<A>(a));
  }

  // Comparisons as IEEE arithmetic makes them: false with an undefined value.
  template <class A, class B>
    requires BitsOperands<A, B>
  friend bool operator<(const A& a, const B& b) { return Order(a, b, [](int c) { return c < 0; }); }
  template <class A, class B>
    requires BitsOperands<A, B>
  friend bool operator>(const A& a, const B& b) { return Order(a, b, [](int c) { return c > 0; }); }
  template <class A, class B>
    requires BitsOperands<A, B>
  friend bool operator<=(const A& a, const B& b) { return Order(a, b, [](int c) { return c <= 0; }); }
  template <class A, class B>
    requires BitsOperands<A, B>
  friend bool operator>=(const A& a, const B& b) { return Order(a, b, [](int c) { return c >= 0; }); }
  template <class A, class B>
    requires BitsOperands<A, B>
  friend bool operator==(const A& a, const B& b) { return Order(a, b, [](int c) { return c == 0; }); }

  template <BitsValue A>
  friend BitsExt Abs(A&& a) { return Unary(mpfr_abs, std::forward<A>(a)); }
  template <BitsValue A>
  friend BitsExt Sqrt(A&& a) {
    if (mpfr_sgn(a.p_) < 0) Raise(ErrorKind::IllegalFunctionCall);
    return Unary(mpfr_sqrt, std::forward<A>(a));
  }
  template <BitsValue A>
  friend BitsExt Log(A&& a) {
    if (!(mpfr_sgn(a.p_) > 0) || mpfr_nan_p(a.p_)) Raise(ErrorKind::IllegalFunctionCall);
    return Unary(mpfr_log, std::forward<A>(a));
  }
  template <BitsValue A>
  friend BitsExt Exp(A&& a) { return Unary(mpfr_exp, std::forward<A>(a)); }
  template <BitsValue A>
  friend BitsExt Sin(A&& a) { return Unary(mpfr_sin, std::forward<A>(a)); }
  template <BitsValue A>
  friend BitsExt Cos(A&& a) { return Unary(mpfr_cos, std::forward<A>(a)); }

 protected:
  struct Unset {};
  explicit BitsExt(Unset) : p_(bits_detail::Acquire()) {}
  mpfr_ptr p_;

 private:
  enum Op { kAdd, kSub, kMul, kDiv };

  // The number an operation's result goes into: that of an intermediate
  // handed over (never a named value's), else a fresh one.
  template <class A>
  static BitsExt Into(A&& a) {
    if constexpr (std::is_same_v<A, BitsExt>) {
      return BitsExt(std::move(a));
    } else {
      return BitsExt(Unset{});
    }
  }
  template <class A>
  static bool Reusable() {
    return std::is_same_v<A, BitsExt>;  // a forwarded rvalue intermediate
  }

  template <Op op, class A, class B>
  static BitsExt Binary(A&& a, B&& b) {
    using bits_detail::SingleOf;
    using bits_detail::WholeOf;
    constexpr bool kValueA = BitsValue<A>, kValueB = BitsValue<B>;
    if constexpr (op == kDiv) {
      if constexpr (kValueB) {
        if (mpfr_zero_p(b.p_)) Raise(ErrorKind::DivisionByZero);
      } else if constexpr (bits_detail::kWhole<B>) {
        if (WholeOf(b) == 0) Raise(ErrorKind::DivisionByZero);
      } else {
        if (SingleOf(b) == 0) Raise(ErrorKind::DivisionByZero);
      }
    }
    if constexpr (kValueA && kValueB) {
      // MPFR lets the result be either operand.
      mpfr_srcptr x = a.p_, y = b.p_;
      BitsExt r = Reusable<A>() ? Into(std::forward<A>(a)) : Into(std::forward<B>(b));
      kValues[op](r.p_, x, y, MPFR_RNDN);
      return r;
    } else if constexpr (kValueA) {
      mpfr_srcptr x = a.p_;
      BitsExt r = Into(std::forward<A>(a));
      if constexpr (bits_detail::kWhole<B>) {
        kValueWhole[op](r.p_, x, WholeOf(b), MPFR_RNDN);
      } else {
        kValueSingle[op](r.p_, x, SingleOf(b), MPFR_RNDN);
      }
      return r;
    } else {
      mpfr_srcptr y = b.p_;
      BitsExt r = Into(std::forward<B>(b));
      if constexpr (bits_detail::kWhole<A>) {
        kWholeValue[op](r.p_, WholeOf(a), y, MPFR_RNDN);
      } else {
        kSingleValue[op](r.p_, SingleOf(a), y, MPFR_RNDN);
      }
      return r;
    }
  }
  // MPFR's function of each operation, by the kinds of its operands: two
  // numbers, a number and a whole number or a single (as a long, a double),
  // and the other way round.
  using Values = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
  using ValueWhole = int (*)(mpfr_ptr, mpfr_srcptr, long, mpfr_rnd_t);
  using WholeValue = int (*)(mpfr_ptr, long, mpfr_srcptr, mpfr_rnd_t);
  using ValueSingle = int (*)(mpfr_ptr, mpfr_srcptr, double, mpfr_rnd_t);
  using SingleValue = int (*)(mpfr_ptr, double, mpfr_srcptr, mpfr_rnd_t);
  static constexpr Values kValues[] = {mpfr_add, mpfr_sub, mpfr_mul, mpfr_div};
  static constexpr ValueWhole kValueWhole[] = {mpfr_add_si, mpfr_sub_si, mpfr_mul_si, mpfr_div_si};
  static constexpr WholeValue kWholeValue[] = {
      [](mpfr_ptr r, long x, mpfr_srcptr y, mpfr_rnd_t m) { return mpfr_add_si(r, y, x, m); }, mpfr_si_sub,
      [](mpfr_ptr r, long x, mpfr_srcptr y, mpfr_rnd_t m) { return mpfr_mul_si(r, y, x, m); }, mpfr_si_div};
  static constexpr ValueSingle kValueSingle[] = {mpfr_add_d, mpfr_sub_d, mpfr_mul_d, mpfr_div_d};
  static constexpr SingleValue kSingleValue[] = {
      [](mpfr_ptr r, double x, mpfr_srcptr y, mpfr_rnd_t m) { return mpfr_add_d(r, y, x, m); }, mpfr_d_sub,
      [](mpfr_ptr r, double x, mpfr_srcptr y, mpfr_rnd_t m) { return mpfr_mul_d(r, y, x, m); }, mpfr_d_div};

  template <class A>
  static BitsExt Unary(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), A&& a) {
    mpfr_srcptr x = a.p_;
    BitsExt r = Into(std::forward<A>(a));
    f(r.p_, x, MPFR_RNDN);
    return r;
  }

  // The sign of a − b, told to `holds`; false where either is undefined.
  template <class A, class B, class Holds>
  static bool Order(const A& a, const B& b, Holds holds) {
    using bits_detail::SingleOf;
    using bits_detail::WholeOf;
    if constexpr (BitsValue<A> && BitsValue<B>) {
      if (mpfr_unordered_p(a.p_, b.p_)) return false;
      return holds(mpfr_cmp(a.p_, b.p_));
    } else if constexpr (BitsValue<A>) {
      if (mpfr_nan_p(a.p_)) return false;
      if constexpr (bits_detail::kWhole<B>) return holds(mpfr_cmp_si(a.p_, WholeOf(b)));
      else return holds(mpfr_cmp_d(a.p_, SingleOf(b)));
    } else {
      if (mpfr_nan_p(b.p_)) return false;
      if constexpr (bits_detail::kWhole<A>) return holds(-mpfr_cmp_si(b.p_, WholeOf(a)));
      else return holds(-mpfr_cmp_d(b.p_, SingleOf(a)));
    }
  }
};

// A named value: an intermediate that has been stored, the store refusing
// an infinite value (Overflow) and an undefined one (Illegal function call).
class BitsReal : public BitsExt {
 public:
  BitsReal() = default;
  BitsReal(BitsExt&& e) : BitsExt(std::move(e)) { Check(); }  // NOLINT: the store
  BitsReal(const BitsExt& e) : BitsExt(e) { Check(); }       // NOLINT: the store
  BitsReal(int v) : BitsExt(v) {}                             // NOLINT
  BitsReal(Int16 v) : BitsExt(v) {}                           // NOLINT
  BitsReal(Int32 v) : BitsExt(v) {}                           // NOLINT
  BitsReal(float v) : BitsExt(v) {}                           // NOLINT
  BitsReal(Real single) : BitsExt(single) {}                  // NOLINT
  BitsReal(const BitsReal&) = default;
  BitsReal(BitsReal&&) noexcept = default;
  BitsReal& operator=(const BitsReal&) = default;
  BitsReal& operator=(BitsReal&&) noexcept = default;
  BitsReal& operator=(BitsExt&& e) {
    Checked(e);
    BitsExt::operator=(std::move(e));
    return *this;
  }
  BitsReal& operator=(const BitsExt& e) {
    Checked(e);
    BitsExt::operator=(e);
    return *this;
  }
  template <BitsConstant C>
  BitsReal& operator=(const C& c) {
    return *this = BitsReal(c);
  }

 private:
  void Check() const { Checked(*this); }
  static void Checked(const BitsExt& e) {
    if (mpfr_nan_p(e.get())) Raise(ErrorKind::IllegalFunctionCall);
    if (mpfr_inf_p(e.get())) Raise(ErrorKind::Overflow);
  }
};

struct BitsFormat {
  using Real = BitsReal;
  using Ext = BitsExt;
  using Int = Int32;
  using KeptCount = int32_t;
  static constexpr int kIntMax = 2147483647;
  // An iteration takes up to some hundred microseconds at the most bits:
  // the break key is looked at every few.
  static constexpr int kIterationsPerBreakPoll = 64;
  // Equal values of one precision, zeros of one sign, are the same number.
  static bool Same(const Real& a, const Real& b) {
    return mpfr_equal_p(a.get(), b.get()) != 0 && mpfr_signbit(a.get()) == mpfr_signbit(b.get());
  }
  // formats/format_text.hpp
  static std::optional<Real> Parse(std::string_view text);
  static std::string Text(const Real& value);
  static std::optional<Int> ParseInt(std::string_view text) { return ParseInteger32(text); }
  static Int FloorToInt(const Ext& e) {
    if (!(e >= -2147483647 - 1 && e < 2147483648.0f)) Raise(ErrorKind::Overflow);  // also NaN
    return Int(static_cast<int>(mpfr_get_si(e.get(), MPFR_RNDD)));
  }
};

}  // namespace fx
