#include "machine/print_using.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace fx {
namespace {

// The digits of |v| rounded at `decimals`, half away from zero: the integer
// part and the decimals, from the exact binary value.
struct Digits {
  std::string whole;
  std::string fraction;
};

Digits RoundedDigits(double magnitude, int decimals) {
  // A double holds a single exactly; 160 decimals spell any single out in full.
  char exact[512];
  std::snprintf(exact, sizeof exact, "%.160f", magnitude);
  std::string text = exact;
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1, decimals);
  const bool round_up = text[point + 1 + decimals] >= '5';
  if (round_up) {
    std::string digits = whole + fraction;
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
    }
    whole = digits.substr(0, digits.size() - decimals);
    fraction = digits.substr(digits.size() - decimals);
  }
  return {whole, fraction};
}

// A whole number's digits: its decimals are all zero, so nothing rounds (as
// RoundedDigits finds the slow way, which the row counter would pay for
// every row).
Digits WholeDigits(int value, int decimals) {
  return {std::to_string(value < 0 ? -value : value), std::string(static_cast<size_t>(decimals), '0')};
}

std::string Exponential(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7E", value);
  return text;
}

}  // namespace

std::string FormatField(const UsingValue& value, int before, int decimals) {
  const double v = value.is_integer ? value.integer : static_cast<double>(value.real);
  // The sign belongs to the exact value: a tiny negative value that rounds
  // to zero keeps its "-", a zero (of either sign) has none.
  const bool negative = v < 0.0;
  const Digits d =
      value.is_integer ? WholeDigits(value.integer, decimals) : RoundedDigits(std::fabs(v), decimals);
  std::string integer_part = negative ? "-" : "";
  integer_part += d.whole;
  std::string out;
  if (integer_part.size() > 7) return out.append("%").append(Exponential(v));
  const int places = static_cast<int>(integer_part.size());
  if (places > before) {
    out = "%";
  } else {
    out.assign(static_cast<size_t>(before - places), ' ');
  }
  out += integer_part;
  if (decimals > 0) out.append(".").append(d.fraction);
  return out;
}

std::string FormatUsing(std::string_view picture, std::initializer_list<UsingValue> values) {
  std::string out;
  auto next = values.begin();
  size_t i = 0;
  while (i < picture.size()) {
    if (picture[i] != '#') {
      out.push_back(picture[i++]);
      continue;
    }
    int before = 0;
    while (i < picture.size() && picture[i] == '#') { ++before; ++i; }
    int decimals = 0;
    if (i + 1 < picture.size() && picture[i] == '.' && picture[i + 1] == '#') {
      ++i;
      while (i < picture.size() && picture[i] == '#') { ++decimals; ++i; }
    }
    if (next == values.end()) break;  // a field with no number ends the output
    out += FormatField(*next++, before, decimals);
  }
  return out;
}

}  // namespace fx
