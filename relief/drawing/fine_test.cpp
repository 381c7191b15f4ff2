#include "relief/drawing/fine.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "relief/drawing/display_map.hpp"
#include "relief/scene/relief_test_support.hpp"

namespace fx {
namespace {

using testing::DefaultScene;
using testing::TestMachine;

// A 101 × 101 ground at 0 with one line of height 10, lit from (lx, 1, lz).
std::unique_ptr<ReliefScene> WallScene(bool along_rows, int lx, int lz) {
  auto s = DefaultScene();
  s->Simple = 0;
  s->LtX = lx, s->LtY = 1, s->LtZ = lz;
  DeriveParameters(*s);
  testing::SetHeights(*s, 101, 101, [along_rows](int j, int i) {
    return Real((along_rows ? i : j) == 50 ? 10 : 0);
  });
  return s;
}

TEST(ReliefShadow, AWallShadesTheGroundUpToWhereTheRayClearsIt) {
  auto s = WallScene(false, 1, 0);
  ASSERT_EQ(s->SgnX.value(), 1);
  ASSERT_EQ(s->SgnZ.value(), 0);
  const struct {
    float x;
    int shadow;
  } cases[] = {{30, 0}, {39.5f, 0}, {40, 0}, {40.5f, -1}, {45, -1}, {49, -1}, {51, 0}, {70, 0}};
  for (const auto& c : cases) {
    const Int16 c0 = Int16(static_cast<int>(std::ceil(c.x))) + 1;  // beyond the cell the point is in
    EXPECT_EQ(InShadow(*s, c0, 30, c.x, 0, 30).value(), c.shadow) << c.x;
  }
  // The same wall along a row, lit along z, is met by the row march alone.
  auto t = WallScene(true, 0, 1);
  ASSERT_EQ(t->SgnX.value(), 0);
  EXPECT_EQ(InShadow(*t, 20, 47, 20, 0, 45).value(), -1);
  EXPECT_EQ(InShadow(*t, 20, 37, 20, 0, 35).value(), 0);
  // Light straight up: no march at all.
  auto up = WallScene(false, 0, 0);
  EXPECT_EQ(InShadow(*up, 47, 30, 45, 0, 30).value(), 0);
}

TEST(ReliefShadow, TheMarchStartsAtTheFirstGridLineBeyondTheCell) {
  const struct {
    int lx, lz, which, c0, r0;
  } cases[] = {
      {1, 1, 0, 12, 22}, {1, 1, 1, 12, 22}, {-1, -1, 0, 9, 19}, {-1, -1, 1, 9, 19},
  };
  for (const auto& c : cases) {
    auto s = WallScene(false, c.lx, c.lz);
    TestMachine m;
    testing::PreparePhases(*s, *m);
    // Cell between columns 10, 11 and rows 20, 21, corners as DisplayMap gives them.
    const FineTriangle t = c.which == 0 ? PrepareFineTriangle(*s, 10, 20, 10, 21, 11, 20, 0)
                                        : PrepareFineTriangle(*s, 11, 21, 11, 20, 10, 21, 1);
    EXPECT_EQ(t.c0.value(), c.c0) << c.lx << " " << c.which;
    EXPECT_EQ(t.r0.value(), c.r0) << c.lz << " " << c.which;
  }
}

TEST(ReliefShadow, FineDrawingShowsTheWallsShadow) {
  auto s = WallScene(false, 1, 0);
  TestMachine m;
  testing::PreparePhases(*s, *m);
  DisplayMap(*s, *m);
  const auto colour = [&](float x, float z) {
    const ScreenPosition p = ProjectPoint(*s, x, 0, z);
    return m->screen.GetPixel(std::lround(p.sx.value()), std::lround(p.sy.value()));
  };
  for (float z : {20.3f, 50.3f, 80.3f}) {
    EXPECT_EQ(colour(42.3f, z), 2) << z;  // between the wall and where rays clear it
    EXPECT_GT(colour(30.3f, z), 2) << z;
    EXPECT_GT(colour(60.3f, z), 2) << z;
  }
}

TEST(ReliefFine, EqualVertexNormalsGiveThatNormalEverywhere) {
  auto s = DefaultScene();
  s->Simple = 0;
  testing::SetHeights(*s, 8, 8, [](int j, int) { return Real(j); });  // one sloped plane
  TestMachine m;
  testing::PreparePhases(*s, *m);
  const FineTriangle t = PrepareFineTriangle(*s, 3, 3, 3, 4, 4, 3, 0);
  const float h = 1 / std::sqrt(2.0f);
  for (int dx = -1; dx <= 3; ++dx) {
    const Vec3 N = InterpolatedNormal(t, FloorToInt16(t.SX1) + dx, FloorToInt16(t.SY1) + dx);
    EXPECT_FLOAT_EQ(N.x.value(), -h);
    EXPECT_FLOAT_EQ(N.y.value(), h);
    EXPECT_NEAR(N.z.value(), 0.0f, 1e-6f);
  }
}

}  // namespace
}  // namespace fx
