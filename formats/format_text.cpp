#include "formats/format_text.hpp"

#include <mpfr.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

#include "formats/bits_format.hpp"
#include "formats/exact_format.hpp"
#include "formats/ieee_format.hpp"
#include "machine/number_text.hpp"

namespace fx {
namespace {

// Whether the number's digits, before any exponent, are not all zeros: a
// value that rounds to zero from such a text is asked for again.
bool NonzeroDigits(const std::string& canonical) {
  for (char c : canonical) {
    if (c == 'e') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// The canonical text's value rounded once into `r`, in the thread's present
// exponent range, with subnormal values where `subnormal`; false beyond the
// range, or for a value that is not zero and rounds to zero.
bool ReadInto(mpfr_ptr r, const std::string& canonical, bool subnormal) {
  int ternary = mpfr_strtofr(r, canonical.c_str(), nullptr, 10, MPFR_RNDN);
  ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
  if (subnormal) mpfr_subnormalize(r, ternary, MPFR_RNDN);
  if (mpfr_inf_p(r)) return false;
  return !(mpfr_zero_p(r) && NonzeroDigits(canonical));
}

template <class T>
std::optional<IeeeReal<T>> ParseIeee(std::string_view text, int bits, mpfr_exp_t emin, mpfr_exp_t emax) {
  const std::optional<std::string> canonical = CanonicalRealText(text);
  if (!canonical) return std::nullopt;
  mpfr_t r;
  mpfr_init2(r, bits);
  const mpfr_exp_t old_min = mpfr_get_emin(), old_max = mpfr_get_emax();
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  const bool good = ReadInto(r, *canonical, true);
  T value = 0;
  if constexpr (sizeof(T) == sizeof(double)) {
    value = mpfr_get_d(r, MPFR_RNDN);
  } else {
    value = mpfr_get_ld(r, MPFR_RNDN);
  }
  mpfr_set_emin(old_min);
  mpfr_set_emax(old_max);
  mpfr_clear(r);
  if (!good) return std::nullopt;
  return IeeeReal<T>(IeeeExt<T>(value));
}

// to_chars gives the fewest digits that read back as the same value, the
// nearest among them, in plain or E notation: both are read as above.
template <class T>
std::string IeeeText(T value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The digits of an n-digit decimal: one more or one less in the last place,
// which may change the exponent (999 + 1 = 1000, 100 − 1 = 99 shown as 990).
void StepDigits(std::string& digits, mpfr_exp_t& exponent, int step) {
  int i = static_cast<int>(digits.size()) - 1;
  if (step > 0) {
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i];
    }
  } else {
    while (i >= 0 && digits[i] == '0') digits[i--] = '9';
    --digits[i];
    if (digits[0] == '0') {
      digits.erase(digits.begin());
      digits.push_back('9');
      --exponent;
    }
  }
}

// The value 0.DIGITS × 10^exponent in the programs' notation: plain or E
// notation, whichever is shorter.
std::string DecimalText(bool negative, const std::string& digits, mpfr_exp_t exponent) {
  const long n = static_cast<long>(digits.size());
  std::string plain;
  if (exponent <= 0) {
    plain = "0." + std::string(static_cast<size_t>(-exponent), '0') + digits;
  } else if (exponent >= n) {
    plain = digits + std::string(static_cast<size_t>(exponent - n), '0');
  } else {
    plain = digits.substr(0, static_cast<size_t>(exponent)) + "." + digits.substr(static_cast<size_t>(exponent));
  }
  std::string scientific = digits.substr(0, 1);
  if (n > 1) scientific.append(".").append(digits, 1);
  const long e = static_cast<long>(exponent) - 1;
  char power[32];
  std::snprintf(power, sizeof power, "e%c%02ld", e < 0 ? '-' : '+', e < 0 ? -e : e);
  scientific += power;
  const std::string& shorter = scientific.size() < plain.size() ? scientific : plain;
  return (negative ? "-" : "") + shorter;
}

// Whether the text of ±0.DIGITS × 10^exponent reads back as `value`.
bool ReadsBack(mpfr_srcptr value, mpfr_ptr scratch, const std::string& digits, mpfr_exp_t exponent) {
  const std::string text = (mpfr_signbit(value) ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
  mpfr_strtofr(scratch, text.c_str(), nullptr, 10, MPFR_RNDN);
  return mpfr_equal_p(scratch, value) != 0;
}

// The shortest n-digit decimal reading back as `value`, the nearest among
// them: the nearest n-digit decimal, or failing it one next to it (a value at
// a power of two has a nearer neighbour below than above), for the least n
// where one does, found by halving (where n digits read back, so do n + 1).
bool ShortestDigits(mpfr_srcptr value, mpfr_ptr scratch, size_t n, std::string& digits, mpfr_exp_t& exponent) {
  char* text = mpfr_get_str(nullptr, &exponent, 10, n, value, MPFR_RNDN);
  digits = text[0] == '-' ? text + 1 : text;
  mpfr_free_str(text);
  if (ReadsBack(value, scratch, digits, exponent)) return true;
  for (int step : {-1, 1}) {
    std::string d = digits;
    mpfr_exp_t e = exponent;
    StepDigits(d, e, step);
    if (ReadsBack(value, scratch, d, e)) {
      digits = d;
      exponent = e;
      return true;
    }
  }
  return false;
}

std::string BitsText(const BitsReal& value) {
  mpfr_srcptr v = value.get();
  if (mpfr_zero_p(v)) return mpfr_signbit(v) ? "-0" : "0";
  mpfr_t scratch;
  mpfr_init2(scratch, mpfr_get_prec(v));
  size_t low = 1, high = static_cast<size_t>(std::ceil(mpfr_get_prec(v) * 0.30103)) + 2;
  std::string digits;
  mpfr_exp_t exponent = 0;
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (ShortestDigits(v, scratch, mid, digits, exponent)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  ShortestDigits(v, scratch, low, digits, exponent);
  mpfr_clear(scratch);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return DecimalText(mpfr_signbit(v) != 0, digits, exponent);
}

}  // namespace

template <>
std::optional<IeeeReal<double>> IeeeFormat<double>::Parse(std::string_view text) {
  return ParseIeee<double>(text, DBL_MANT_DIG, DBL_MIN_EXP - DBL_MANT_DIG + 1, DBL_MAX_EXP);
}
template <>
std::optional<IeeeReal<long double>> IeeeFormat<long double>::Parse(std::string_view text) {
  return ParseIeee<long double>(text, LDBL_MANT_DIG, LDBL_MIN_EXP - LDBL_MANT_DIG + 1, LDBL_MAX_EXP);
}
template <>
std::string IeeeFormat<double>::Text(const Real& value) {
  return IeeeText(value.value());
}
template <>
std::string IeeeFormat<long double>::Text(const Real& value) {
  return IeeeText(value.value());
}

std::optional<BitsReal> BitsFormat::Parse(std::string_view text) {
  const std::optional<std::string> canonical = CanonicalRealText(text);
  if (!canonical) return std::nullopt;
  BitsReal r;
  if (!ReadInto(r.get(), *canonical, false)) return std::nullopt;
  return r;
}

std::string BitsFormat::Text(const Real& value) { return BitsText(value); }

// The canonical text ±DIGITS[.DIGITS][e±DIGITS] as the exact rational it
// writes, or nothing where a value that is not zero lies beyond
// 10^±kExactDecimalRange.
static std::optional<ExactReal> ParseExact(std::string_view text) {
  const std::optional<std::string> canonical = CanonicalRealText(text);
  if (!canonical) return std::nullopt;
  std::string_view t = *canonical;
  const bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  std::string digits;
  long fraction = 0, exponent = 0;
  bool after_point = false;
  size_t i = 0;
  for (; i < t.size() && t[i] != 'e'; ++i) {
    if (t[i] == '.') {
      after_point = true;
    } else {
      digits.push_back(t[i]);
      if (after_point) ++fraction;
    }
  }
  const size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return ExactReal(0);
  digits.erase(0, lead);
  if (i < t.size()) {
    std::string_view e = t.substr(i + 1);
    const bool down = !e.empty() && e.front() == '-';
    if (down) e.remove_prefix(1);
    while (e.size() > 1 && e.front() == '0') e.remove_prefix(1);
    if (e.size() > 9) return std::nullopt;  // far beyond the range either way
    for (char c : e) exponent = exponent * 10 + (c - '0');
    if (down) exponent = -exponent;
  }
  // DIGITS × 10^p: its size lies in [10^(n − 1 + p), 10^(n + p)).
  const long p = exponent - fraction, n = static_cast<long>(digits.size());
  if (n - 1 + p < -kExactDecimalRange || n - 1 + p > kExactDecimalRange) return std::nullopt;
  ExactReal r;
  mpz_set_str(mpq_numref(r.get()), digits.c_str(), 10);
  mpz_t power;
  mpz_init(power);
  mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(p < 0 ? -p : p));
  if (p >= 0) {
    mpz_mul(mpq_numref(r.get()), mpq_numref(r.get()), power);
  } else {
    mpz_set(mpq_denref(r.get()), power);
  }
  mpz_clear(power);
  mpq_canonicalize(r.get());
  if (negative) mpq_neg(r.get(), r.get());
  return r;
}

// A decimal's exact digits: value = ±m / 10^k with the least k, m's digits
// as 0.DIGITS × 10^exponent.
static std::string ExactText(const ExactReal& value) {
  mpq_srcptr v = value.get();
  if (mpq_sgn(v) == 0) return "0";
  mpz_t d, m, five;
  mpz_init_set(d, mpq_denref(v));
  mpz_init(m);
  mpz_init_set_ui(five, 5);
  const unsigned long twos = mpz_scan1(d, 0);
  mpz_tdiv_q_2exp(d, d, twos);
  const unsigned long fives = mpz_remove(d, d, five);
  mpz_clear(five);
  const bool decimal = mpz_cmp_ui(d, 1) == 0;
  const unsigned long k = std::max(twos, fives);
  mpz_ui_pow_ui(d, 10, k);
  mpz_mul(m, mpq_numref(v), d);
  mpz_divexact(m, m, mpq_denref(v));
  mpz_abs(m, m);
  char* text = mpz_get_str(nullptr, 10, m);
  std::string digits = text;
  void (*release)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, std::char_traits<char>::length(text) + 1);
  mpz_clear(d);
  mpz_clear(m);
  if (!decimal) throw std::logic_error("an exact value that is not a decimal has no text");
  const long exponent = static_cast<long>(digits.size()) - static_cast<long>(k);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return DecimalText(mpq_sgn(v) < 0, digits, exponent);
}

std::optional<ExactReal> ExactFormat::Parse(std::string_view text) { return ParseExact(text); }

std::string ExactFormat::Text(const Real& value) { return ExactText(value); }

std::optional<Int32> ParseInteger32(std::string_view text) {
  const std::optional<long long> v = ParseWhole(text, -2147483647LL - 1, 2147483647LL);
  if (!v) return std::nullopt;
  return Int32(static_cast<int>(*v));
}

}  // namespace fx
