#pragma once
// The number format a picture is computed in, as --precision names it:
// "single" (the machine's arithmetic, a plain run), "double", "extended", a
// number of significand bits from 64 to 65536 in decimal digits (leading
// zeros allowed), or "exact" (every value and test exact, for the programs
// that take it).
#include <optional>
#include <string>
#include <string_view>

namespace fx {

struct Precision {
  enum class Kind { kSingle, kDouble, kExtended, kBits, kExact };
  Kind kind = Kind::kSingle;
  int bits = 0;  // with kBits
  friend bool operator==(const Precision&, const Precision&) = default;
};

inline constexpr int kLeastPrecisionBits = 64;
inline constexpr int kMostPrecisionBits = 65536;

// The value of --precision; nothing for anything else ("float", "63",
// "1e3", "+256", "").
std::optional<Precision> ParsePrecision(std::string_view text);

// The value as --precision takes it: "double", "extended", the bits without
// leading zeros, "exact", "single".
std::string PrecisionText(const Precision& precision);

}  // namespace fx
