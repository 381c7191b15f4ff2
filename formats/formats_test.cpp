#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "formats/bits_format.hpp"
#include "formats/exact_format.hpp"
#include "formats/ieee_format.hpp"
#include "formats/number_format.hpp"
#include "platform/test_support.hpp"

namespace fx {
namespace {

using testing::ErrorKindOf;

TEST(Int32Test, StepsPastTheRangeOverflow) {
  EXPECT_EQ((Int32(2147483646) + 1).value(), 2147483647);
  EXPECT_EQ(ErrorKindOf([] { Int32 k = 2147483647; ++k; }), ErrorKind::Overflow);
  EXPECT_EQ(ErrorKindOf([] { Int32(-2147483647 - 1) - 1; }), ErrorKind::Overflow);
  EXPECT_EQ(ErrorKindOf([] { Int32(65536) * 65536; }), ErrorKind::Overflow);
  EXPECT_EQ(Rem(Int32(-7), 2).value(), -1);
  EXPECT_EQ(ErrorKindOf([] { Rem(Int32(1), 0); }), ErrorKind::DivisionByZero);
}

// Intermediates may be infinite or undefined; only their store raises.
template <class F>
void StoresRaiseAsTheMachineDoes(const char* big_text) {
  using Real = typename F::Real;
  const Real big = *F::Parse(big_text);  // its square lies beyond the range
  const Real one = 1;
  EXPECT_EQ(ErrorKindOf([&] { Real r = big * big; (void)r; }), ErrorKind::Overflow);
  EXPECT_TRUE(big * big > one);  // infinity compared as IEEE compares it
  EXPECT_FALSE((big * big) - (big * big) > one);  // and an undefined value
  EXPECT_EQ(ErrorKindOf([&] { Real r = (big * big) - (big * big); (void)r; }), ErrorKind::IllegalFunctionCall);
  EXPECT_EQ(ErrorKindOf([&] { Real r = one / (one - one); (void)r; }), ErrorKind::DivisionByZero);
  EXPECT_EQ(ErrorKindOf([&] { Real r = one / 0; (void)r; }), ErrorKind::DivisionByZero);
  EXPECT_EQ(ErrorKindOf([&] { Real r = Sqrt(one - 2); (void)r; }), ErrorKind::IllegalFunctionCall);
  EXPECT_EQ(ErrorKindOf([&] { Real r = Log(one - one); (void)r; }), ErrorKind::IllegalFunctionCall);
}

TEST(FormatsTest, StoresRaiseAsTheMachineDoes) {
  StoresRaiseAsTheMachineDoes<DoubleFormat>("1e300");
  StoresRaiseAsTheMachineDoes<ExtendedFormat>("1e4000");
  SetBitsPrecision(128);
  StoresRaiseAsTheMachineDoes<BitsFormat>("1e200000000");
}

TEST(FormatsTest, DoubleAndExtendedRoundEveryOperationToTheirOwnFormat) {
  using D = DoubleFormat::Real;
  using E = ExtendedFormat::Real;
  const D third = D(1) / 3;
  EXPECT_EQ(third.value(), 1.0 / 3.0);
  const E ethird = E(1) / 3;
  EXPECT_EQ(ethird.value(), 1.0L / 3.0L);
  // (1 + 2^-60) − 1: zero in double, 2^-60 in extended.
  const Real tiny = Real::FromBits(0x21800000);  // 2^-60, a single constant
  EXPECT_EQ(D((D(1) + tiny) - 1).value(), 0.0);
  EXPECT_EQ(E((E(1) + tiny) - 1).value(), 0x1p-60L);
}

TEST(FormatsTest, BitsRoundEachOperationAtThePrecision) {
  SetBitsPrecision(64);
  using B = BitsFormat::Real;
  const Real tiny = Real::FromBits(0x21800000);  // 2^-60
  B sum = (B(1) + tiny) - 1;  // 64 bits hold 1 + 2^-60
  EXPECT_EQ(mpfr_get_d(sum.get(), MPFR_RNDN), 0x1p-60);
  const Real tinier = Real::FromBits(0x1F800000);  // 2^-64: a tie, to the even 1
  sum = (B(1) + tinier) - 1;
  EXPECT_EQ(mpfr_get_d(sum.get(), MPFR_RNDN), 0.0);
  SetBitsPrecision(256);
  sum = (B(1) + tinier) - 1;
  EXPECT_EQ(mpfr_get_d(sum.get(), MPFR_RNDN), 0x1p-64);
  EXPECT_EQ(mpfr_get_prec(sum.get()), 256);
  // A value made at the former precision keeps it; new ones take the new.
  B a = 3;
  const B b = a * a;
  EXPECT_TRUE(b == 9 && b > 8.5f && !(b < 9) && 10 > b);
  EXPECT_EQ(BitsFormat::FloorToInt((b * 200) / 7).value(), 257);
}

TEST(FormatsTest, CorrectlyRoundedFunctionsOfDoublesKeepSubnormals) {
  using D = DoubleFormat::Real;
  // e^-740 lies below the normal range: one rounding to a subnormal double.
  const D e = Exp(D(-740));
  EXPECT_GT(e.value(), 0.0);
  EXPECT_LT(e.value(), DBL_MIN);
  EXPECT_EQ(e.value(), std::exp(-740.0));  // the library agrees here
  EXPECT_EQ(ErrorKindOf([] { D r = Exp(D(710)); (void)r; }), ErrorKind::Overflow);
  EXPECT_EQ(D(Sin(D(0))).value(), 0.0);
  EXPECT_EQ(D(Cos(D(0))).value(), 1.0);
  EXPECT_EQ(D(Log(D(1))).value(), 0.0);
  using E = ExtendedFormat::Real;
  EXPECT_EQ(E(Exp(E(1))).value(), 0xa.df85458a2bb4a9bp-2L);  // e, rounded to 64 bits
}

struct TextCase {
  const char* text;
  bool taken;
};

TEST(FormatsTest, AnswersAreTakenWithinEachFormatsRange) {
  const TextCase double_cases[] = {{"1e308", true},  {"1e309", false}, {"4e-324", true},
                                   {"1e-330", false}, {"0e-999", true}, {" -0.5 ", true},
                                   {"1e", false},     {"+.5D3", true},  {"x", false}};
  for (const TextCase& c : double_cases) EXPECT_EQ(DoubleFormat::Parse(c.text).has_value(), c.taken) << c.text;
  EXPECT_TRUE(ExtendedFormat::Parse("1e4900").has_value());
  EXPECT_FALSE(ExtendedFormat::Parse("1e4940").has_value());
  EXPECT_TRUE(ExtendedFormat::Parse("4e-4951").has_value());
  SetBitsPrecision(128);
  EXPECT_TRUE(BitsFormat::Parse("1e100000000").has_value());
  EXPECT_FALSE(BitsFormat::Parse("1e400000000").has_value());
  EXPECT_FALSE(BitsFormat::Parse("1e-400000000").has_value());
  EXPECT_EQ(ParseInteger32("2147483647")->value(), 2147483647);
  EXPECT_EQ(ParseInteger32("-0002147483648")->value(), -2147483647 - 1);
  EXPECT_FALSE(ParseInteger32("2147483648").has_value());
}

// Every value written reads back as itself, in the fewest digits.
TEST(FormatsTest, ShortestTextReadsBackAsTheSameValue) {
  const char* texts[] = {"0.1", "-0.743643887037151", "1e-12", "2.5", "-0", "123456789012345678", "3e-320"};
  for (const char* t : texts) {
    const auto d = *DoubleFormat::Parse(t);
    EXPECT_TRUE(DoubleFormat::Same(*DoubleFormat::Parse(DoubleFormat::Text(d)), d)) << t;
  }
  EXPECT_EQ(DoubleFormat::Text(*DoubleFormat::Parse("0.1")), "0.1");
  for (int bits : {64, 128, 256, 1000}) {
    SetBitsPrecision(bits);
    for (const char* t : texts) {
      const BitsReal b = *BitsFormat::Parse(t);
      const std::string text = BitsFormat::Text(b);
      EXPECT_TRUE(BitsFormat::Same(*BitsFormat::Parse(text), b)) << t << " " << bits << " " << text;
    }
    EXPECT_EQ(BitsFormat::Text(*BitsFormat::Parse("0.1")), "0.1");
    EXPECT_EQ(BitsFormat::Text(*BitsFormat::Parse("-2.5e-40")), "-2.5e-40");
    EXPECT_EQ(BitsFormat::Text(BitsReal(1024)), "1024");
  }
  SetBitsPrecision(256);
  const BitsReal third = BitsReal(1) / 3;
  const std::string text = BitsFormat::Text(third);
  EXPECT_GE(text.size(), 75u);  // tens of digits
  EXPECT_TRUE(BitsFormat::Same(*BitsFormat::Parse(text), third));
}

// The exact format reads an answer as the decimal it is, writes a decimal
// back digit for digit, and keeps its arithmetic exact: 0.1 + 0.2 is 0.3,
// and (1.2)² + (1.6)² is 4, ties the other formats round away.
TEST(FormatsTest, ExactReadsAndWritesDecimalsAsTheyAre) {
  const auto exact = [](const char* t) { return *ExactFormat::Parse(t); };
  EXPECT_TRUE(exact("0.1") + exact("0.2") == exact("0.3"));
  EXPECT_TRUE(exact("1.2") * exact("1.2") + exact("1.6") * exact("1.6") == 4);
  EXPECT_TRUE(exact("-0") == 0);
  EXPECT_TRUE(exact("+.5D3") == 500);
  const std::pair<const char*, const char*> texts[] = {
      {"0.1", "0.1"},       {"-0.743643887037158704757191506114774", "-0.743643887037158704757191506114774"},
      {"1.50e-12", "1.5e-12"}, {"1024", "1024"}, {"12e3", "12000"}, {"-0", "0"}, {"0.00025", "0.00025"},
      {"1e-100", "1e-100"}};
  for (const auto& [in, out] : texts) {
    EXPECT_EQ(ExactFormat::Text(exact(in)), out) << in;
    EXPECT_TRUE(*ExactFormat::Parse(ExactFormat::Text(exact(in))) == exact(in)) << in;
  }
  EXPECT_THROW(ExactFormat::Text(ExactReal(1) / 3), std::logic_error);  // no decimal
  // Within 10^±kExactDecimalRange, whatever the digits.
  EXPECT_TRUE(ExactFormat::Parse("1e100000").has_value());
  EXPECT_TRUE(ExactFormat::Parse("0.001e-99997").has_value());
  EXPECT_FALSE(ExactFormat::Parse("10e100000").has_value());
  EXPECT_FALSE(ExactFormat::Parse("1e-100001").has_value());
  EXPECT_FALSE(ExactFormat::Parse("1e9999999999999").has_value());
  EXPECT_TRUE(ExactFormat::Parse("0e9999999999999").has_value());
  EXPECT_FALSE(ExactFormat::Parse("1e").has_value());
  EXPECT_THROW(ExactFormat::FloorToInt(exact("2147483648")), PlatformError);
  EXPECT_EQ(ExactFormat::FloorToInt(exact("-2147483647.5")).value(), -2147483647 - 1);
  EXPECT_THROW(exact("1") / 0, PlatformError);
}

// A zoom's corner: the decimal of fewest digits within the tolerance, the
// nearest of those; across a power of ten, at zero, and with no room at all.
TEST(FormatsTest, ShortestDecimalNearIsTheFewestDigitsAndTheNearest) {
  const auto exact = [](const char* t) { return *ExactFormat::Parse(t); };
  struct Case {
    ExactReal v;
    const char* tolerance;
    const char* want;
  };
  const Case cases[] = {
      {ExactReal(1) / 3, "0.001", "0.333"},
      {ExactReal(2) / 3, "0.001", "0.667"},
      {-ExactReal(2) / 3, "0.001", "-0.667"},
      {exact("0.996"), "0.005", "1"},        // across a power of ten
      {exact("99.5"), "0.6", "100"},
      {exact("0.0004"), "0.0005", "0"},     // zero is within reach
      {exact("1.25"), "0", "1.25"},         // no room: the value itself
      {exact("0.15"), "0.05", "0.1"},       // a tie of 0.1 and 0.2: the one nearer zero
      {exact("-0.743643887037158704757191506114774"), "1e-22", "-0.7436438870371587047572"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExactFormat::Text(ShortestDecimalNear(c.v, exact(c.tolerance))), c.want) << c.want;
  }
}

}  // namespace
}  // namespace fx
