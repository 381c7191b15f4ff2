#include "machine/print_using.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace fx {
namespace {

TEST(PrintUsingTest, CounterPicture) {
  EXPECT_EQ(FormatUsing("###/###", {Int16(1), Int16(400)}), "  1/400");
  EXPECT_EQ(FormatUsing("###/###", {Int16(101), Int16(101)}), "101/101");
  EXPECT_EQ(FormatUsing("###/###", {Int16(7), Int16(1000)}), "  7/%1000");
  EXPECT_EQ(FormatUsing("###/###", {Int16(-5), Int16(-100)}), " -5/%-100");
  EXPECT_EQ(FormatUsing("#/# DisplayMap", {Int16(4), Int16(4)}), "4/4 DisplayMap");
}

// A whole number is written as the same value as a single would be, whose
// digits are found the exact way: every 16-bit integer.
TEST(PrintUsingTest, IntegersAsTheirExactDigits) {
  for (int i = -32768; i <= 32767; ++i) {
    for (const auto& [before, decimals] : {std::pair{3, 0}, {7, 2}}) {
      ASSERT_EQ(FormatField(Int16(i), before, decimals),
                FormatField(Real(static_cast<float>(i)), before, decimals))
          << i;
    }
  }
}

struct ValueCase {
  uint32_t bits;  // the single being written
  const char* text;
  friend std::ostream& operator<<(std::ostream& o, const ValueCase& c) { return o << c.text; }
};

class ValuePictureTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValuePictureTest, Writes) {
  const Real v = Real::FromBits(GetParam().bits);
  EXPECT_EQ(FormatUsing("###.####", {v}), GetParam().text) << v.value();
}

INSTANTIATE_TEST_SUITE_P(
    Layout, ValuePictureTest,
    ::testing::Values(
        ValueCase{0x00000000, "  0.0000"},  // zero
        ValueCase{0x80000000, "  0.0000"},  // negative zero has no sign
        ValueCase{0xB3800000, " -0.0000"},  // -2^-24 keeps its sign
        ValueCase{0x41A00000, " 20.0000"},
        ValueCase{0x3D000000, "  0.0313"},  // 0.03125 exactly: a half, away from zero
        ValueCase{0xBD000000, " -0.0313"},
        ValueCase{0x38D1B717, "  0.0001"},  // 1e-4 as a single: 9.99999975e-5
        ValueCase{0x3851B718, "  0.0001"},  // 5.00000024e-5: just above the half
        ValueCase{0x3851B717, "  0.0000"},  // 4.99999987e-5: just below it
        ValueCase{0x447A0000, "%1000.0000"},
        ValueCase{0x4479FFFF, "999.9999"},  // 999.99994 just fits
        ValueCase{0xC2C80000, "%-100.0000"},
        ValueCase{0x4B189680, "%1.0000000E+07"},  // 10 000 000
        ValueCase{0xC9742400, "%-1.0000000E+06"}, // -1 000 000
        ValueCase{0x49742400, "%1000000.0000"}));

TEST(PrintUsingTest, RoundingCarriesIntoTheIntegerPart) {
  EXPECT_EQ(FormatUsing("###.####", {Real::FromBits(0x42C7FFFF)}), "100.0000");  // 99.99999
  EXPECT_EQ(FormatUsing("###.####", {Real::FromBits(0xC2C7FFFF)}), "%-100.0000");
}

}  // namespace
}  // namespace fx
