#pragma once
// Numbers through a picture, as the machine's formatted print writes them.
// A field is a run of '#' with an optional '.' and more '#'; every other
// character of the picture stands as it is. Each field takes the next number:
//   - rounded to the field's decimals, a half rounding away from zero (the
//     exact value of the single being rounded, not its shortest decimal);
//   - right-aligned, blanks on the left, "-" directly before the first digit,
//     at least one digit ("0") before the point, the decimals always written;
//   - a number whose integer part (with its sign) needs more places than the
//     field has is written in full after a "%"; one whose integer part would
//     take more than seven places even then is written after the "%" in the
//     form d.dddddddE+XX (seven decimals of the mantissa, a signed exponent).
#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/arith.hpp"

namespace fx {

// A value of a field: an integer or a single-precision real.
struct UsingValue {
  UsingValue(Int16 v) : is_integer(true), integer(v.value()) {}  // NOLINT
  UsingValue(Real v) : is_integer(false), real(v.value()) {}     // NOLINT
  bool is_integer;
  int integer = 0;
  float real = 0.0f;
};

std::string FormatUsing(std::string_view picture, std::initializer_list<UsingValue> values);

// One field of `before` places before the point and `decimals` after it
// (no point when decimals is 0).
std::string FormatField(const UsingValue& value, int before, int decimals);

}  // namespace fx
