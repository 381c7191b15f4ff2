#include "platform/precision.hpp"

namespace fx {

std::optional<Precision> ParsePrecision(std::string_view text) {
  if (text == "single") return Precision{};
  if (text == "double") return Precision{Precision::Kind::kDouble};
  if (text == "extended") return Precision{Precision::Kind::kExtended};
  if (text == "exact") return Precision{Precision::Kind::kExact};
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 5) return std::nullopt;
  int bits = 0;
  for (char c : text) bits = bits * 10 + (c - '0');
  if (bits < kLeastPrecisionBits || bits > kMostPrecisionBits) return std::nullopt;
  return Precision{Precision::Kind::kBits, bits};
}

std::string PrecisionText(const Precision& precision) {
  switch (precision.kind) {
    case Precision::Kind::kSingle:
      return "single";
    case Precision::Kind::kDouble:
      return "double";
    case Precision::Kind::kExtended:
      return "extended";
    case Precision::Kind::kExact:
      return "exact";
    case Precision::Kind::kBits:
      break;
  }
  return std::to_string(precision.bits);
}

}  // namespace fx
