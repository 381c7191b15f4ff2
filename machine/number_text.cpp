#include "machine/number_text.hpp"

#include <cctype>
#include <charconv>
#include <string>

namespace fx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the longest prefix of t that is a real in the accepted
// notation, and that prefix rewritten for from_chars (no '+', 'e' for the
// exponent letter). 0 when t does not begin with a number.
size_t ScanReal(std::string_view t, std::string& canonical) {
  size_t i = 0;
  canonical.clear();
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') canonical.push_back('-');
    ++i;
  }
  size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) { canonical.push_back(t[i++]); ++digits; }
  if (i < t.size() && t[i] == '.') {
    size_t j = i + 1;
    std::string frac;
    while (j < t.size() && IsDigit(t[j])) frac.push_back(t[j++]);
    if (digits > 0 || !frac.empty()) {
      canonical.push_back('.');
      canonical += frac;
      digits += frac.size();
      i = j;
    }
  }
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exponent.push_back(t[j++]);
    size_t exponent_digits = 0;
    while (j < t.size() && IsDigit(t[j])) { exponent.push_back(t[j++]); ++exponent_digits; }
    if (exponent_digits > 0) {
      canonical += exponent;
      i = j;
    }
  }
  return i;
}

std::optional<Real> ToSingle(const std::string& canonical) {
  float value = 0.0f;
  const char* end = canonical.data() + canonical.size();
  const auto result = std::from_chars(canonical.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return Real(value);
}

}  // namespace

std::optional<long long> ParseWhole(std::string_view text, long long least, long long most) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > 18) return std::nullopt;
  long long value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (negative) value = -value;
  if (value < least || value > most) return std::nullopt;
  return value;
}

std::optional<Int16> ParseInteger(std::string_view text) {
  const std::optional<long long> v = ParseWhole(text, -32768, 32767);
  if (!v) return std::nullopt;
  return Int16(static_cast<int>(*v));
}

std::optional<Real> ParseReal(std::string_view text) {
  const std::optional<std::string> canonical = CanonicalRealText(text);
  if (!canonical) return std::nullopt;
  return ToSingle(*canonical);
}

std::optional<std::string> CanonicalRealText(std::string_view text) {
  text = Trim(text);
  std::string canonical;
  const size_t length = ScanReal(text, canonical);
  if (length == 0 || length != text.size()) return std::nullopt;
  return canonical;
}

Real ParseRealLenient(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::string canonical;
  if (ScanReal(text, canonical) == 0) return Real(0.0f);
  return ToSingle(canonical).value_or(Real(0.0f));
}

std::string ShortestRealText(Real value) {
  // to_chars of a float gives the fewest digits that read back as the same
  // float, in plain or E notation, both of which the reading above accepts
  // and rounds once, correctly; a stored real is always finite.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value.value());
  return std::string(text, result.ptr);
}

}  // namespace fx
