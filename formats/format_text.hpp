#pragma once
// An answer read into a format, and a value of a format written back as
// text. Every format reads an answer that passes the machine's syntax check
// (machine/number_text.hpp), converted once to the nearest value of the
// format; an answer beyond the format's range, or not zero but rounding to
// zero, is nothing (asked again). Double and extended take their subnormal
// values. Writing gives the shortest decimal that reads back as the same
// value, the nearest among the shortest, in the notation the programs read.
// Each format's Parse, Text and ParseInt are defined with these.
#include <optional>
#include <string_view>

#include "formats/int32.hpp"

namespace fx {

// An integer -2147483648..2147483647 in the machine's integer notation.
std::optional<Int32> ParseInteger32(std::string_view text);

}  // namespace fx
