// The slow tier's counts on orbits worked out by hand, those whose tests
// meet the limit exactly among them (ties no rounded loop can be trusted
// with: 1.2 + 1.6i has |c|² = 4, 1.8 + 2.4i has |z|² = 9), its repeat
// check, the Overflow at the largest N, long loops in balls held to the
// direct loop at two far numbers of bits, and the bound past which it
// gives up instead of guessing.
#include "exact/exact_count.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "deep/orbit/pixel_plane.hpp"

namespace fx {
namespace {

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

ExactReal Dec(const char* text) { return *ExactFormat::Parse(text); }

struct Pinned {
  DeepRule rule;
  const char *x, *y, *a, *b;
  std::int32_t N;
  DirectCount want;
};

TEST(ExactCount, PinnedOrbits) {
  const Pinned cases[] = {
      // 0, −2, 2, 2, ...: |z|² = 4 does not escape, and the repeat ends it.
      {DeepRule::kConnset5, "-2", "0", "0", "0", 1000000000, {0, false}},
      {DeepRule::kConnset5, "-2", "0", "0", "0", kLargest, {0, true}},
      // 0, 2 (|z|² = 4 stays), 6: the third test fires.
      {DeepRule::kConnset5, "2", "0", "0", "0", 100, {3, false}},
      {DeepRule::kConnset5, "0", "1", "0", "0", 1000000000, {0, false}},  // 0, i, −1 + i, −i, −1 + i
      {DeepRule::kConnset5, "-1", "0", "0", "0", kLargest, {0, true}},
      // 0, c with |c|² = 1.44 + 2.56 = 4 exactly, then 0.08 + 5.44i.
      {DeepRule::kConnset5, "1.2", "1.6", "0", "0", 100, {3, false}},
      // connset2 from c: R = 4 at c = −2 stays, M stays 4: 200·M = 800.
      {DeepRule::kConnset2, "-2", "0", "0", "0", 100, {800, false}},
      {DeepRule::kConnset2, "1.2", "1.6", "0", "0", 100, {2, false}},
      // R = 0.005 at the first test is the least: 200·M = 1 exactly.
      {DeepRule::kConnset2, "0.05", "0.05", "0", "0", 1000, {1, false}},
      {DeepRule::kConnset2, "-1", "0", "0", "0", 100, {0, false}},  // through 0: M = 0
      {DeepRule::kConnset2, "-0.5", "0", "0", "0", 100, {12, false}},
      {DeepRule::kConnset2, "-0.5", "0", "0", "0", 0, {800, false}},
      // z = 1.8 + 2.4i is fixed under c = 4.32 − 6.24i, |z|² = 9 at every
      // test; −z goes there in one step.
      {DeepRule::kFillset10, "1.8", "2.4", "4.32", "-6.24", 1000000000, {0, false}},
      {DeepRule::kFillset10, "-1.8", "-2.4", "4.32", "-6.24", kLargest, {0, true}},
      {DeepRule::kFillset11, "1.8", "2.4", "4.32", "-6.24", 100, {0, false}},
      // Under c = 0 the same point's square has |z|² = 81.
      {DeepRule::kFillset10, "1.8", "2.4", "0", "0", 100, {2, false}},
      {DeepRule::kFillset11, "1.8", "2.4", "0", "0", 100, {7, false}},
      {DeepRule::kFillset10, "3", "0", "-6", "0", 1000000000, {0, false}},
      // Drawn to attracting cycles, never repeating exactly: the balls'
      // trap proves the stay long before N (a fixed point, the rabbit's
      // cycle of 3), and connset2's M from the bounds of the cycle's disks.
      {DeepRule::kConnset5, "-0.01", "0.01", "0", "0", kLargest, {0, true}},
      {DeepRule::kConnset5, "-0.1", "0.7", "0", "0", 2000000000, {0, false}},
      {DeepRule::kConnset2, "-0.5", "0", "0", "0", 2000000000, {12, false}},
      {DeepRule::kFillset10, "0.1", "0.1", "-0.123", "0.745", kLargest, {0, true}},
  };
  for (const Pinned& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rule) << ": " << c.x << " + " << c.y << "i, c = " << c.a << " + "
                                    << c.b << "i, N = " << c.N);
    const ExactStart start = StartOf(c.rule, Dec(c.x), Dec(c.y), Dec(c.a), Dec(c.b));
    EXPECT_EQ(CountExactly(c.rule, start, c.N, 128, {}), c.want);
  }
}

// Past the exact rationals' few iterations: the balls' counts where the
// direct loop at 1024 and at 2048 bits agrees (no tie among these), on a
// long stay at the cusp, late escapes beside it, the real axis's chaos and
// the tip's neighbourhood.
TEST(ExactCount, BallsAreTheFarDirectLoops) {
  struct Case {
    DeepRule rule;
    const char *x, *y;
    std::int32_t N;
  };
  const Case cases[] = {
      {DeepRule::kConnset5, "0.25", "0", 100000},  // parabolic: never escapes
      {DeepRule::kConnset5, "0.2501", "0", 100000},
      {DeepRule::kConnset5, "0.26", "0", 1000},
      {DeepRule::kConnset5, "-1.7548776662466927", "0", 5000},  // near the period-3 copy's centre
      {DeepRule::kConnset5, "-1.99999", "0", 5000},
      {DeepRule::kConnset5, "0.0001", "1.0001", 5000},
      {DeepRule::kConnset2, "-0.75", "0.01", 5000},
      {DeepRule::kConnset2, "0.3", "0.5", 5000},
      {DeepRule::kFillset10, "0.1", "0.7", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " + " << c.y << "i");
    const ExactReal x = Dec(c.x), y = Dec(c.y);
    const ExactReal a = Dec("-0.123"), b = Dec("0.745");  // the rabbit, for the Julia set
    DirectCount direct[2];
    for (int i = 0; i < 2; ++i) {
      const long bits = 1024L << i;
      BigReal bx(bits), by(bits), ba(bits), bb(bits);
      mpfr_set_q(bx, x.get(), MPFR_RNDN), mpfr_set_q(by, y.get(), MPFR_RNDN);
      mpfr_set_q(ba, a.get(), MPFR_RNDN), mpfr_set_q(bb, b.get(), MPFR_RNDN);
      direct[i] = DirectLoop(c.rule, bits).Count(bx, by, ba, bb, c.N);
    }
    ASSERT_EQ(direct[0], direct[1]);
    EXPECT_EQ(CountExactly(c.rule, StartOf(c.rule, x, y, a, b), c.N, 64, {}), direct[0]);
  }
}

// connset2's least |z|², met late in long loops (slow spirals to a fixed
// point and to cycles, a late escape): the balls' bounds of M, updated
// only where an R may lower them, give the far direct loops' count.
TEST(ExactCount, LeastIsTheFarDirectLoops) {
  const struct {
    const char *x, *y;
    std::int32_t N;
  } cases[] = {{"-0.7501", "0.0003", 3000}, {"0.2499", "0.0001", 3000}, {"-1.3", "0.05", 3000},
               {"-0.1", "0.65", 3000},     {"0.37", "0.1", 3000},       {"-1.76", "0.009", 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " + " << c.y << "i");
    const ExactReal x = Dec(c.x), y = Dec(c.y);
    DirectCount direct[2];
    for (int i = 0; i < 2; ++i) {
      const long bits = 1024L << i;
      BigReal bx(bits), by(bits), zero(bits);
      mpfr_set_q(bx, x.get(), MPFR_RNDN), mpfr_set_q(by, y.get(), MPFR_RNDN), mpfr_set_zero(zero, 1);
      direct[i] = DirectLoop(DeepRule::kConnset2, bits).Count(bx, by, zero, zero, c.N);
    }
    ASSERT_EQ(direct[0], direct[1]);
    EXPECT_EQ(CountExactly(DeepRule::kConnset2, StartOf(DeepRule::kConnset2, x, y, {}, {}), c.N, 64, {}),
              direct[0]);
  }
}

// A tie met only in balls (the rational orbit cut short at once) is never
// proven, whatever the precision: the count gives up at its bound.
TEST(ExactCount, GivesUpBeyondItsBound) {
  const ExactStart start = StartOf(DeepRule::kFillset10, Dec("1.8"), Dec("2.4"), Dec("4.32"), Dec("-6.24"));
  EXPECT_THROW(CountExactly(DeepRule::kFillset10, start, 100, 64, {}, {0, 1024}), ExactUndecided);
  // Where the tie falls in the rational orbit, the same bound is no bar.
  EXPECT_EQ(CountExactly(DeepRule::kFillset10, start, 100, 64, {}, {1 << 14, 1024}), (DirectCount{0, false}));
}

// The poll is called while a long loop runs, and what it throws ends it.
TEST(ExactCount, PollEndsALongLoop) {
  struct Stop {};
  int polls = 0;
  const ExactStart start = StartOf(DeepRule::kConnset5, Dec("0.25"), Dec("0"), {}, {});
  EXPECT_THROW(CountExactly(DeepRule::kConnset5, start, 100000000, 64,
                            [&] {
                              if (++polls == 100) throw Stop{};
                            }),
               Stop);
  EXPECT_EQ(polls, 100);
}

}  // namespace
}  // namespace fx
