#include "machine/number_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fx {
namespace {

TEST(NumberTextTest, Integers) {
  const struct { const char* text; int value; } good[] = {
      {"150", 150}, {"-1", -1}, {"+7", 7}, {"  42  ", 42}, {"32767", 32767},
      {"-32768", -32768}, {"0000012", 12}, {"-0", 0}};
  for (const auto& c : good) {
    auto v = ParseInteger(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->value(), c.value) << c.text;
  }
  for (const char* bad : {"", " ", "32768", "-32769", "1.0", "1e2", "abc", "12a", "- 1", "+", "99999999999"}) {
    EXPECT_FALSE(ParseInteger(bad).has_value()) << bad;
  }
}

TEST(NumberTextTest, RealsGoOnceToTheNearestSingle) {
  const struct { const char* text; uint32_t bits; } good[] = {
      {"-1.0", 0xBF800000}, {"150", 0x43160000}, {".5", 0x3F000000}, {"5.", 0x40A00000},
      {"1e3", 0x447A0000}, {"0.1", 0x3DCCCCCD}, {"+2.5", 0x40200000},
      {"1D2", 0x42C80000}, {"-0.75e-0", 0xBF400000},
      // Halfway between two singles, and one digit past the half: one correct rounding.
      {"16777217", 0x4B800000}, {"16777217.000001", 0x4B800001}};
  for (const auto& c : good) {
    auto v = ParseReal(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->bits(), c.bits) << c.text;
  }
  for (const char* bad : {"", ".", "-", "1.2.3", "1e", "e5", "abc", "1,5", "1e39", "0x10"}) {
    EXPECT_FALSE(ParseReal(bad).has_value()) << bad;
  }
}

TEST(NumberTextTest, LenientReadingStopsWhereTheNumberStops) {
  const struct { const char* text; float value; } cases[] = {
      {"abc", 0}, {"", 0}, {"1.5abc", 1.5f}, {"  -2x", -2}, {"3e", 3}, {"7,8", 7},
      {"-", 0}, {".e5", 0}, {"1e99", 0}, {"250", 250}};
  for (const auto& c : cases) EXPECT_EQ(ParseRealLenient(c.text).value(), c.value) << c.text;
}

// Every stored real, written shortest, reads back bit for bit: the awkward
// ones (zeros, the smallest and largest, powers of ten, halfway neighbours)
// and a sweep of patterns across the whole range.
TEST(NumberTextTest, ShortestTextReadsBackAsTheSameSingle) {
  std::vector<uint32_t> patterns = {0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x007FFFFF,
                                    0x00800000, 0x7F7FFFFF, 0xFF7FFFFF, 0x3DCCCCCD, 0x3F800000,
                                    0x4B800001, 0x4CBEBC20, 0x2EDBE6FF, 0x33D6BF95};
  for (uint32_t bits = 0; bits < 0x7F800000u - 99991u; bits += 99991u) {
    patterns.push_back(bits);
    patterns.push_back(bits | 0x80000000u);
  }
  for (uint32_t bits : patterns) {
    const std::string text = ShortestRealText(Real::FromBits(bits));
    const std::optional<Real> back = ParseReal(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(back->bits(), bits) << text;
  }
  const struct { uint32_t bits; const char* text; } forms[] = {
      {0xBF400000, "-0.75"}, {0x3DCCCCCD, "0.1"}, {0x33D6BF95, "1e-07"}, {0x80000000, "-0"},
      {0x44200000, "640"}};
  for (const auto& f : forms) EXPECT_EQ(ShortestRealText(Real::FromBits(f.bits)), f.text);
}

}  // namespace
}  // namespace fx
