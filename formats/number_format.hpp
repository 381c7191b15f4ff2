#pragma once
// The number formats a picture may be computed in, each behind the one idiom
// of machine/arith.hpp: named values, intermediates and stores. A rule is
// written once, as a template over its format F, with the names
//
//   typename F::Real  a named value: assigning an expression to it is the
//                     store (an infinite value an Overflow, an undefined one
//                     an Illegal function call)
//   typename F::Ext   an intermediate: what every operator gives
//   typename F::Int   the whole numbers a rule counts with: N, the counter,
//                     the count (Int16 in the machine's format, else Int32)
//   typename F::KeptCount  an iteration kept in a rule's state
//   F::kIntMax        the largest Int, whose step past it is an Overflow
//   F::Same(a, b)     two named values the same bit for bit (the repeat check)
//   F::FloorToInt(e)  ⌊e⌋ as an Int, an Overflow beyond its range
//   F::Parse(text), F::ParseInt(text), F::Text(value)
//                     an answer read into the format (nothing: asked again),
//                     and a value written back (formats/format_text.hpp)
//
// The formats: SingleFormat (the machine's: singles stored from extended
// intermediates, exactly as a plain run), DoubleFormat and ExtendedFormat
// (formats/ieee_format.hpp: every value, named or intermediate, a double or
// an x87 extended value) and BitsFormat (formats/bits_format.hpp: every value
// an MPFR number of the run's precision). In every format a rule's
// constants are the single values of the machine's format, converted
// exactly, and division by an exact zero is a Division by zero.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "machine/arith.hpp"
#include "machine/number_text.hpp"

namespace fx {

struct SingleFormat {
  using Real = fx::Real;
  using Ext = fx::Ext;
  using Int = Int16;
  // A single holds every iteration up to 32767 exactly.
  using KeptCount = float;
  static constexpr int kIntMax = 32767;
  // The iterations a point's loop takes between two looks at the break
  // key: none, the key is looked at between points, and a point's loop
  // ends within 32767 iterations.
  static constexpr int kIterationsPerBreakPoll = 0;
  static bool Same(Real a, Real b) { return a.bits() == b.bits(); }
  static Int FloorToInt(Ext e) { return FloorToInt16(e); }
  static std::optional<Real> Parse(std::string_view text) { return ParseReal(text); }
  static std::string Text(Real value) { return ShortestRealText(value); }
  static std::optional<Int> ParseInt(std::string_view text) { return ParseInteger(text); }
};

// A named value handed to a function: a value of the machine's few bytes as
// itself, an MPFR number by reference.
template <class T>
using In = std::conditional_t<std::is_trivially_copyable_v<T>, T, const T&>;

// The names a rule of format F writes its formula in.
#define FX_FORMAT_NAMES(F)          \
  using Format = F;                 \
  using Real = typename F::Real;    \
  using Ext = typename F::Ext;      \
  using Int = typename F::Int

// The machine's own format, the one with the vector lanes of singles.
template <class F>
inline constexpr bool kIsSingle = false;
template <>
inline constexpr bool kIsSingle<SingleFormat> = true;

}  // namespace fx
