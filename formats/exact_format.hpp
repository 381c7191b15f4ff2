#pragma once
// ExactFormat (formats/number_format.hpp): every real value an exact
// rational number, each + − × ÷ exact, every comparison decided exactly.
// The answers are read as the exact decimals they are written as.
//
// This is the format of --precision exact. The frame computes its pixel
// spacing and points in it (frame/pixel_point.hpp), so each pixel's point is
// the exact rational the frame's formulas give; the z² + c rules compiled
// in it are the literal loop in exact arithmetic, whose numbers double in
// size each iteration: the reference a test compares the proven counts of
// exact/ with on short loops. A picture never runs that loop: the frame
// counts such a view through exact/.
//
// A value owns one GMP rational; an operation makes a fresh one. There is
// no rounding, so no store changes a value and none overflows; division by
// zero is the Division by zero of the other formats, and ⌊e⌋ beyond the
// 32-bit range the Overflow.
#include <gmp.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/format_text.hpp"
#include "formats/int32.hpp"
#include "machine/arith.hpp"

namespace fx {

class ExactReal {
 public:
  ExactReal() { mpq_init(v_); }
  ExactReal(int v) : ExactReal() { mpq_set_si(v_, v, 1); }            // NOLINT(google-explicit-constructor)
  ExactReal(Int16 v) : ExactReal(v.value()) {}                        // NOLINT
  ExactReal(Int32 v) : ExactReal(v.value()) {}                        // NOLINT
  ExactReal(float v) : ExactReal() { mpq_set_d(v_, v); }              // NOLINT: a binary value, exactly
  ExactReal(Real single) : ExactReal(single.value()) {}               // NOLINT: a rule's constant, exactly
  explicit ExactReal(mpq_srcptr v) : ExactReal() { mpq_set(v_, v); }
  ExactReal(const ExactReal& o) : ExactReal(o.v_) {}
  ExactReal(ExactReal&& o) noexcept : ExactReal() { mpq_swap(v_, o.v_); }
  ExactReal& operator=(const ExactReal& o) {
    if (this != &o) mpq_set(v_, o.v_);
    return *this;
  }
  ExactReal& operator=(ExactReal&& o) noexcept {
    mpq_swap(v_, o.v_);
    return *this;
  }
  ~ExactReal() { mpq_clear(v_); }

  mpq_srcptr get() const { return v_; }
  mpq_ptr get() { return v_; }

  friend ExactReal operator+(const ExactReal& a, const ExactReal& b) { return Of(mpq_add, a, b); }
  friend ExactReal operator-(const ExactReal& a, const ExactReal& b) { return Of(mpq_sub, a, b); }
  friend ExactReal operator*(const ExactReal& a, const ExactReal& b) { return Of(mpq_mul, a, b); }
  friend ExactReal operator/(const ExactReal& a, const ExactReal& b) {
    if (mpq_sgn(b.v_) == 0) Raise(ErrorKind::DivisionByZero);
    return Of(mpq_div, a, b);
  }
  friend ExactReal operator-(const ExactReal& a) {
    ExactReal r;
    mpq_neg(r.v_, a.v_);
    return r;
  }
  friend ExactReal Abs(const ExactReal& a) {
    ExactReal r;
    mpq_abs(r.v_, a.v_);
    return r;
  }

  friend bool operator<(const ExactReal& a, const ExactReal& b) { return mpq_cmp(a.v_, b.v_) < 0; }
  friend bool operator>(const ExactReal& a, const ExactReal& b) { return mpq_cmp(a.v_, b.v_) > 0; }
  friend bool operator<=(const ExactReal& a, const ExactReal& b) { return mpq_cmp(a.v_, b.v_) <= 0; }
  friend bool operator>=(const ExactReal& a, const ExactReal& b) { return mpq_cmp(a.v_, b.v_) >= 0; }
  friend bool operator==(const ExactReal& a, const ExactReal& b) { return mpq_equal(a.v_, b.v_) != 0; }

 private:
  static ExactReal Of(void (*op)(mpq_ptr, mpq_srcptr, mpq_srcptr), const ExactReal& a, const ExactReal& b) {
    ExactReal r;
    op(r.v_, a.v_, b.v_);
    return r;
  }
  mpq_t v_;
};

// The largest power of ten an answer may reach, either way: a nonzero
// answer's leading digit stands at 10^-kExactDecimalRange ...
// 10^kExactDecimalRange, so that no exact point holds more than some
// 330,000 bits.
inline constexpr long kExactDecimalRange = 100000;

struct ExactFormat {
  using Real = ExactReal;
  using Ext = ExactReal;
  using Int = Int32;
  using KeptCount = int32_t;
  static constexpr int kIntMax = 2147483647;
  // Each iteration of the literal loop doubles its numbers: the break key
  // is looked at every few.
  static constexpr int kIterationsPerBreakPoll = 16;
  static bool Same(const Real& a, const Real& b) { return a == b; }
  // The decimal's exact value; nothing beyond kExactDecimalRange.
  static std::optional<Real> Parse(std::string_view text);
  // The exact decimal of a value that is one (every answer, and every
  // view's range a zoom gives: ShortestDecimalNear); plain or E notation,
  // whichever is shorter, as the other formats write theirs.
  static std::string Text(const Real& value);
  static std::optional<Int> ParseInt(std::string_view text) { return ParseInteger32(text); }
  static Int FloorToInt(const Ext& e);
};

// The decimal with the fewest significant digits within `tolerance` (≥ 0)
// of v, the nearest to v among those (the one nearer zero at a tie): what a
// zoom makes of a corner pixel's exact point, so that the next view's
// answers are short decimals.
ExactReal ShortestDecimalNear(const ExactReal& v, const ExactReal& tolerance);

}  // namespace fx
