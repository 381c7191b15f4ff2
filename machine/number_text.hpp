#pragma once
// Reading typed numbers. The notations accepted, after blanks before and
// after are dropped:
//   integer  [+|-]digits                       (-32768..32767)
//   real     [+|-]digits[.digits][E[+|-]digits], or [+|-].digits[...]
//            (E, e, D or d before the exponent)
// A real goes once from its decimal text to the nearest single value.
#include <optional>
#include <string>
#include <string_view>

#include "machine/arith.hpp"

namespace fx {

enum class NumberKind { Integer, Real };

// The whole text must be one number of the kind; otherwise nothing.
std::optional<Int16> ParseInteger(std::string_view text);
// An integer in the same notation, least..most.
std::optional<long long> ParseWhole(std::string_view text, long long least, long long most);
std::optional<Real> ParseReal(std::string_view text);

// The text of a real that passes ParseReal's syntax check, rewritten plainly
// for another format's reading ("-1.5e-3": no '+', 'e' before the exponent);
// nothing for a text that does not pass it.
std::optional<std::string> CanonicalRealText(std::string_view text);

// The value of the real number that the text begins with (blanks before it
// skipped); reading stops at the first character that cannot continue it.
// A text that does not begin with a number, or one whose number lies beyond
// the single range, gives 0.
Real ParseRealLenient(std::string_view text);

// The shortest decimal text that ParseReal reads back as exactly `value`
// (the sign of a zero too), in the notation above: "-0.75", "1e-07".
std::string ShortestRealText(Real value);

}  // namespace fx
