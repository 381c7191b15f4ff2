#include "machine/arith.hpp"
#include "platform/test_support.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace fx {
namespace {

TEST(Int16Test, ArithmeticLeavingTheRangeOverflows) {
  EXPECT_EQ((Int16(32766) + 1).value(), 32767);
  EXPECT_EQ((Int16(-32767) - 1).value(), -32768);
  EXPECT_EQ(testing::ErrorKindOf([] { Int16(32767) + 1; }), ErrorKind::Overflow);
  EXPECT_EQ(testing::ErrorKindOf([] { Int16(-32768) - 1; }), ErrorKind::Overflow);
  EXPECT_EQ(testing::ErrorKindOf([] { Int16(200) * 200; }), ErrorKind::Overflow);
  EXPECT_EQ(testing::ErrorKindOf([] { -Int16(-32768); }), ErrorKind::Overflow);
  EXPECT_EQ(testing::ErrorKindOf([] { Int16 k = 32767; ++k; }), ErrorKind::Overflow);
}

TEST(Int16Test, LoopToTheLargestBoundOverflowsAfterItsLastIteration) {
  int iterations = 0;
  const Int16 N = 32767;
  EXPECT_EQ(testing::ErrorKindOf([&] {
              for (Int16 k = 1; k <= N; ++k) ++iterations;
            }),
            ErrorKind::Overflow);
  EXPECT_EQ(iterations, 32767);
  iterations = 0;
  for (Int16 k = 1; k <= Int16(32766); ++k) ++iterations;
  EXPECT_EQ(iterations, 32766);
}

TEST(Int16Test, RemTruncatesTowardZero) {
  EXPECT_EQ(Rem(-1, 14).value(), -1);
  EXPECT_EQ(Rem(27, 14).value(), 13);
  EXPECT_EQ(Rem(-15, 4).value(), -3);
  EXPECT_EQ(testing::ErrorKindOf([] { Rem(1, 0); }), ErrorKind::DivisionByZero);
}

TEST(RealTest, IntermediatesAreExtendedAndRoundedOnceWhenStored) {
  // a = 1 + 2^-20 cubed is 1 + 3·2^-20 + 3·2^-40 + 2^-60. Extended keeps
  // every term, so taking away c = 1 + 3·2^-20 and d = 3·2^-40 leaves 2^-60.
  // Double loses the 2^-60 term (the result is 0); single loses 2^-40 from
  // the square and 2^-39 from the cube (the result is -3·2^-40).
  const Real a = Real::FromBits(0x3F800008);  // 1 + 2^-20
  const Real c = Real::FromBits(0x3F800018);  // 1 + 3·2^-20
  const Real d = Real::FromBits(0x2C400000);  // 3·2^-40
  const Real b = a * a * a - c - d;
  EXPECT_EQ(b.value(), std::ldexp(1.0f, -60));
  // The other precisions really differ here.
  const double ad = a.value(), cd = c.value(), dd = d.value();
  EXPECT_EQ(ad * ad * ad - cd - dd, 0.0);
  const float af = a.value(), cf = c.value(), df = d.value();
  EXPECT_EQ(af * af * af - cf - df, -3 * std::ldexp(1.0f, -40));
  const Ext unrounded = a * a;
  EXPECT_TRUE(unrounded > Real(a * a));  // comparisons see the unrounded value
}

TEST(RealTest, StoreBeyondTheSingleRangeOverflows) {
  const Real big = FLT_MAX;
  EXPECT_EQ(testing::ErrorKindOf([&] { Real r = big * 2; (void)r; }), ErrorKind::Overflow);
  const Ext twice = big * 2;  // an intermediate may exceed it
  EXPECT_EQ(Real(twice / 4).value(), FLT_MAX / 2);
}

TEST(RealTest, DivisionByZero) {
  const Real zero = 0;
  EXPECT_EQ(testing::ErrorKindOf([&] { Real r = Real(1) / zero; (void)r; }), ErrorKind::DivisionByZero);
  EXPECT_EQ(testing::ErrorKindOf([&] { Real r = zero / zero; (void)r; }), ErrorKind::DivisionByZero);
}

TEST(RealTest, ConversionsToInt16) {
  EXPECT_EQ(FloorToInt16(Real(-0.5f)).value(), -1);
  EXPECT_EQ(FloorToInt16(Real(799.99f)).value(), 799);
  EXPECT_EQ(RoundToInt16(Real(0.5f)).value(), 0);
  EXPECT_EQ(RoundToInt16(Real(1.5f)).value(), 2);
  EXPECT_EQ(RoundToInt16(Real(-2.5f)).value(), -2);
  EXPECT_EQ(testing::ErrorKindOf([] { RoundToInt16(Real(32767.5f)); }), ErrorKind::Overflow);
  EXPECT_EQ(testing::ErrorKindOf([] { FloorToInt16(Real(-32769.0f)); }), ErrorKind::Overflow);
}

}  // namespace
}  // namespace fx
