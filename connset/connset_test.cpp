#include "connset/connset.hpp"

#include <gtest/gtest.h>

namespace fx {
namespace {

// Counts of the five rules at one point: connset1 … connset5.
struct PointCase {
  float x0, y0;
  int N;
  int counts[5];
};

int CountOf(int program, const PointCase& c) {
  const Real x0 = c.x0, y0 = c.y0;
  const Int16 N = c.N;
  switch (program) {
    case 0: return Connset1{}.PointCount(x0, y0, N).value();
    case 1: return Connset2{}.PointCount(x0, y0, N).value();
    case 2: return Connset3{}.PointCount(x0, y0, N).value();
    case 3: return Connset4{}.PointCount(x0, y0, N).value();
    default: return Connset5{}.PointCount(x0, y0, N).value();
  }
}

TEST(ConnsetTest, PointCounts) {
  const PointCase cases[] = {
      // No iteration at all: 0, and 800 (M stays 4) in connset2.
      {0.3f, 0.2f, 0, {0, 800, 0, 0, 0}},
      {0.3f, 0.2f, -5, {0, 800, 0, 0, 0}},
      // c = 0: nothing escapes; connset2's M becomes 0; connset4 first sees R = 0 in iteration 1.
      {0, 0, 50, {0, 0, 0, 1, 0}},
      // c = 3: escapes at once from z0 = c, at iteration 2 from z0 = 0.
      {3, 0, 50, {2, 1, -1, 1, 2}},
      // c = -2: x² + y² reaches 4 exactly and stays: no escape, no new smallest value.
      {-2, 0, 50, {3, 800, -1, 0, 0}},
      // c = -1: the orbit -1, 0, -1, 0, …
      {-1, 0, 50, {-1, 0, -1, 2, 0}},
      {-1, 0, 1, {-1, 200, -1, 1, 0}},
      // connset3 at c = 5: 1.25, -1.5625, -20.01953125.
      {5, 0, 50, {-1, -1, 3, -1, -1}},
  };
  for (const PointCase& c : cases) {
    for (int p = 0; p < 5; ++p) {
      if (c.counts[p] < 0) continue;  // not a case of that program
      EXPECT_EQ(CountOf(p, c), c.counts[p])
          << "connset" << p + 1 << " at (" << c.x0 << ", " << c.y0 << "), N = " << c.N;
    }
  }
}

TEST(ConnsetTest, LargestLimitOverflowsTheCounterAtAPointThatStays) {
  for (int p = 0; p < 5; ++p) {
    try {
      CountOf(p, {0, 0, 32767, {}});
      ADD_FAILURE() << "connset" << p + 1 << " did not overflow";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Overflow) << "connset" << p + 1;
    }
  }
  // Up to 32766 runs normally; an escaping point never reaches the bound.
  EXPECT_EQ(CountOf(4, {0, 0, 32766, {}}), 0);
  EXPECT_EQ(CountOf(4, {3, 0, 32767, {}}), 2);
}

TEST(ConnsetTest, ColourRule) {
  const int counts[][2] = {{0, 0}, {1, 1}, {14, 14}, {15, 1}, {28, 14}, {29, 1}, {800, 2}, {200, 4}};
  for (const auto& c : counts) EXPECT_EQ(ColourOfCount(c[0]).value(), c[1]) << c[0];
}

}  // namespace
}  // namespace fx
