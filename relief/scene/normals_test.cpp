#include "relief/scene/normals.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/platform_error.hpp"
#include "relief/scene/relief_test_support.hpp"

namespace fx {
namespace {

using testing::DefaultScene;
using testing::TestMachine;

TEST(ReliefNormals, PlaneThroughPointsFollowsTheOrderOfThePoints) {
  const PlaneCoefficients up = PlaneThroughPoints(0, 5, 0, 0, 5, 1, 1, 5, 0);
  EXPECT_EQ(up.A.value(), 0.0f);
  EXPECT_EQ(up.B.value(), 1.0f);
  EXPECT_EQ(up.C.value(), 0.0f);
  EXPECT_EQ(up.D.value(), -5.0f);
  const PlaneCoefficients down = PlaneThroughPoints(0, 5, 0, 1, 5, 0, 0, 5, 1);
  EXPECT_EQ(down.B.value(), -1.0f);
  EXPECT_EQ(down.D.value(), 5.0f);
  // x + y + z = 3 through its three axis points.
  const PlaneCoefficients slant = PlaneThroughPoints(3, 0, 0, 0, 3, 0, 0, 0, 3);
  const float third = 1 / std::sqrt(3.0f);
  EXPECT_FLOAT_EQ(slant.A.value(), third);
  EXPECT_FLOAT_EQ(slant.B.value(), third);
  EXPECT_FLOAT_EQ(slant.C.value(), third);
  EXPECT_FLOAT_EQ(slant.D.value(), -3 * third);
  EXPECT_THROW(PlaneThroughPoints(0, 0, 0, 1, 1, 1, 2, 2, 2), PlatformError);
}

TEST(ReliefNormals, AFlatSurfaceFacesStraightUp) {
  auto s = DefaultScene();
  s->Simple = 0;
  testing::SetHeights(*s, 5, 4, [](int, int) { return Real(7); });
  TestMachine m;
  SetUpView(*s);
  GetCoord(*s, *m);
  GetPolyVect(*s, *m);
  GetTopVect(*s, *m);
  for (int i = 1; i < 4; ++i) {
    for (int j = 1; j < 5; ++j) {
      for (const VectorGrid* g : {&s->FacetA, &s->FacetB}) {
        EXPECT_EQ(g->x(j, i).value(), 0.0f);
        EXPECT_EQ(g->y(j, i).value(), 1.0f);
        EXPECT_EQ(g->z(j, i).value(), 0.0f);
      }
    }
  }
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      const bool inner = j >= 1 && j <= 3 && i >= 1 && i <= 2;
      EXPECT_EQ(s->VertexNormal.y(j, i).value(), inner ? 1.0f : 0.0f) << j << "," << i;
      EXPECT_EQ(s->VertexNormal.x(j, i).value(), 0.0f);
      EXPECT_EQ(s->VertexNormal.z(j, i).value(), 0.0f);
    }
  }
  EXPECT_EQ(m.Text(),
            "\r  1/  4\r  2/  4\r  3/  4\r  4/  4 - done.\n"
            "\r  2/  4\r  3/  4\r  4/  4 - done.\n"
            "\r  3/  4\r  4/  4 - done.\n");
  EXPECT_EQ(m->screen.GetPixel(std::lround(s->SX(1, 1).value()), std::lround(s->SY(1, 1).value())),
            3);
  EXPECT_EQ(m->screen.GetPixel(std::lround(s->SX(4, 3).value()), std::lround(s->SY(4, 3).value())),
            2);
}

TEST(ReliefNormals, ASurfaceRisingAlongXTiltsEveryFacetTheSameWay) {
  auto s = DefaultScene();
  testing::SetHeights(*s, 4, 4, [](int j, int) { return Real(j); });
  TestMachine m;
  SetUpView(*s);
  GetCoord(*s, *m);
  GetPolyVect(*s, *m);
  GetTopVect(*s, *m);
  const float h = 1 / std::sqrt(2.0f);
  for (int i = 1; i < 4; ++i) {
    for (int j = 1; j < 4; ++j) {
      for (const VectorGrid* g : {&s->FacetA, &s->FacetB}) {
        EXPECT_FLOAT_EQ(g->x(j, i).value(), -h);
        EXPECT_FLOAT_EQ(g->y(j, i).value(), h);
        EXPECT_EQ(g->z(j, i).value(), 0.0f);
      }
    }
  }
  EXPECT_FLOAT_EQ(s->VertexNormal.x(2, 2).value(), -h);
  EXPECT_FLOAT_EQ(s->VertexNormal.y(2, 2).value(), h);
}

TEST(ReliefNormals, TwoColumnsGiveNoVertexNormals) {
  auto s = DefaultScene();
  testing::SetHeights(*s, 2, 5, [](int j, int i) { return Real(j * i); });
  TestMachine m;
  SetUpView(*s);
  GetCoord(*s, *m);
  GetPolyVect(*s, *m);
  GetTopVect(*s, *m);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 2; ++j) EXPECT_EQ(s->VertexNormal.y(j, i).value(), 0.0f);
  }
  EXPECT_GT(s->FacetA.y(1, 4).value(), 0.0f);
}

}  // namespace
}  // namespace fx
