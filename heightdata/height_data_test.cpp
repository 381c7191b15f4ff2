#include "heightdata/height_data.hpp"
#include "platform/test_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace fx {
namespace {

TEST(PowerOfTwo, DoublesUpToTheSingleRange) {
  EXPECT_EQ(PowerOfTwo(0).value(), 1.0f);
  EXPECT_EQ(PowerOfTwo(1).value(), 2.0f);
  EXPECT_EQ(PowerOfTwo(10).value(), 1024.0f);
  EXPECT_EQ(PowerOfTwo(127).bits(), 0x7F000000u);  // 2^127, the largest power a single holds
  EXPECT_EQ(testing::ErrorKindOf([] { PowerOfTwo(128); }), ErrorKind::Overflow);
}

// Expected heights are the exact values rounded once to single.
TEST(HgtconnHeight, KnownEscapes) {
  struct Case {
    float x0, y0;
    int N;
    int count;
    float h;
  };
  const Case cases[] = {
      {0, 0, 100, 0, 0},                 // stays
      {11, 0, 100, 2, 1.19894767f},      // r = 121 at step 2: ln 121 / 4
      {1000, 0, 100, 2, 3.45387769f},    // z starts at 0: never out at step 1
      {10, 0, 2, 0, 0},                  // r exactly 100 at step 2 stays
      {10, 0, 3, 3, 1.17512012f},        // then 12100 at step 3: ln 12100 / 8
      {6, 8, 2, 0, 0},                   // 36 + 64 = 100 stays
      {6, 8, 3, 3, 1.16656971f},         // z3 = -22 + 104i, y from the old x
  };
  for (const Case& c : cases) {
    const PointHeight p = Hgtconn().HeightAt(c.x0, c.y0, c.N);
    EXPECT_EQ(p.count, c.count) << c.x0 << "," << c.y0 << " N=" << c.N;
    EXPECT_EQ(p.h.value(), c.h) << c.x0 << "," << c.y0 << " N=" << c.N;
  }
}

TEST(HgtfillHeight, KnownEscapes) {
  struct Case {
    float x0, y0, A, B;
    int N;
    int count;
    float h;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 100, 0, 0},            // the fixed point 0
      {11, 0, 0, 0, 100, 1, 0.587190866f},  // out at its first step: r = 121, k = 1
      {10, 0, 0, 0, 1, 0, 0},             // r exactly 100 at the start stays
      {6, 8, 0.5f, 0, 1, 0, 0},           // 36 + 64 = 100 stays
      // then z = -27.5 + 96i (c is A + Bi, not the point): r = 9972.25 at step 2
      {6, 8, 0.5f, 0, 2, 2, 0.579951644f},
      // r = 121 at step 2. Storing each logarithm would give 0.458111852.
      {0, 0, 11, 0, 100, 2, 0.458111882f},
  };
  for (const Case& c : cases) {
    const PointHeight p = Hgtfill(c.A, c.B).HeightAt(c.x0, c.y0, c.N);
    EXPECT_EQ(p.count, c.count) << c.x0 << "," << c.y0 << " N=" << c.N;
    EXPECT_EQ(p.h.value(), c.h) << c.x0 << "," << c.y0 << " N=" << c.N;
  }
}

TEST(EscapeHeight, StepCounterAndPowerOverflow) {
  // c = 0.2505 escapes at a step between 128 and 1000: 2^k leaves the single range.
  EXPECT_EQ(Hgtconn().HeightAt(0.2505f, 0, 127).count, 0);
  EXPECT_EQ(testing::ErrorKindOf([] { Hgtconn().HeightAt(0.2505f, 0, 1000); }), ErrorKind::Overflow);
  // A point that stays takes the step counter past 32767.
  EXPECT_EQ(testing::ErrorKindOf([] { Hgtconn().HeightAt(0, 0, 32767); }), ErrorKind::Overflow);
  EXPECT_EQ(testing::ErrorKindOf([] { Hgtfill(0, 0).HeightAt(0, 0, 32767); }), ErrorKind::Overflow);
}

TEST(DrawHeights, ColumnBeyondTheGridStopsBeforeItsPixel) {
  const int in = open("/dev/null", O_RDONLY);
  std::FILE* out = std::tmpfile();
  {
    Machine machine("test", in, out);
    // Every point escapes at step 2 (colour 2).
    FrameParameters p{203, 2, 20, 21, 0, 1, 10};
    auto grid = std::make_unique<HeightGrid>();
    EXPECT_EQ(testing::ErrorKindOf([&] { DrawHeights(machine, Hgtconn(), p, *grid); }),
              ErrorKind::SubscriptOutOfRange);
    EXPECT_EQ(machine.screen.GetPixel(200, 0), 2);
    EXPECT_GT((*grid)(200, 0).value(), 0.0f);
    EXPECT_EQ(machine.screen.GetPixel(201, 0), 0);
    EXPECT_EQ(machine.screen.GetPixel(0, 1), 0);
  }
  std::fclose(out);
  close(in);
}

}  // namespace
}  // namespace fx
