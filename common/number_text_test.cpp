#include "common/number_text.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace fx
