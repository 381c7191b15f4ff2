#include "relief/view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/platform_error.hpp"
#include "relief/relief_test_support.hpp"

namespace fx {
namespace {

using testing::DefaultScene;
using testing::TestMachine;

TEST(ReliefView, DefaultViewPutsTheTargetAtTheCentre) {
  auto s = DefaultScene();
  SetUpView(*s);
  const struct {
    float x, y, z, sx, sy;
  } cases[] = {
      {70, 60, 100, 320.0f, 200.0f}, {0, 0, 0, 285.3f, 157.1f},     {100, 0, 0, 515.9f, 221.8f},
      {0, 0, 100, 134.3f, 293.9f},   {100, 0, 100, 413.2f, 402.9f},
  };
  for (const auto& c : cases) {
    const ScreenPosition p = ProjectPoint(*s, c.x, c.y, c.z);
    EXPECT_NEAR(p.sx.value(), c.sx, 0.05f) << c.x << "," << c.y << "," << c.z;
    EXPECT_NEAR(p.sy.value(), c.sy, 0.05f) << c.x << "," << c.y << "," << c.z;
  }
}

TEST(ReliefView, DoublingHpDoublesTheDistanceFromTheCentre) {
  auto s = DefaultScene();
  SetUpView(*s);
  auto t = DefaultScene();
  t->Hp = 8;
  SetUpView(*t);
  for (const Vec3 w : {Vec3{0, 0, 0}, Vec3{100, 0, 100}, Vec3{30, 45, 80}}) {
    const ScreenPosition a = ProjectPoint(*s, w.x, w.y, w.z);
    const ScreenPosition b = ProjectPoint(*t, w.x, w.y, w.z);
    EXPECT_NEAR(b.sx.value() - 320, 2 * (a.sx.value() - 320), 1e-3);
    EXPECT_NEAR(b.sy.value() - 200, 2 * (a.sy.value() - 200), 1e-3);
  }
}

TEST(ReliefView, AnEyeLevelWithTheTargetKeepsVerticalLinesVertical) {
  auto s = DefaultScene();
  s->Yfrom = s->Yat;
  SetUpView(*s);
  for (float y : {0.0f, 20.0f, 55.5f}) {
    EXPECT_EQ(ProjectPoint(*s, 10, y, 20).sx.value(), ProjectPoint(*s, 10, 0, 20).sx.value());
  }
}

TEST(ReliefView, AnEyeStraightAboveTheTargetOrHpZeroDividesByZero) {
  auto above = DefaultScene();
  above->Xfrom = above->Xat;
  above->Zfrom = above->Zat;
  auto flat = DefaultScene();
  flat->Hp = 0;
  for (ReliefScene* s : {above.get(), flat.get()}) {
    try {
      SetUpView(*s);
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::DivisionByZero);
    }
  }
}

TEST(ReliefView, GetCoordKeepsTheUnroundedPositionsAndDotsThem) {
  auto s = DefaultScene();
  testing::SetHeights(*s, 3, 2, [](int j, int i) { return Real(j * 10 + i); });
  SetUpView(*s);
  TestMachine m;
  GetCoord(*s, *m);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      const ScreenPosition p = ProjectPoint(*s, j, s->H(j, i), i);
      EXPECT_EQ(s->SX(j, i).bits(), p.sx.bits());
      EXPECT_EQ(s->SY(j, i).bits(), p.sy.bits());
      EXPECT_EQ(m->screen.GetPixel(std::lround(p.sx.value()), std::lround(p.sy.value())), 1);
    }
  }
  EXPECT_EQ(m.Text(), "\r  1/  2\r  2/  2 - done.\n");

  auto empty = DefaultScene();
  SetUpView(*empty);
  TestMachine n;
  GetCoord(*empty, *n);
  EXPECT_EQ(n.Text(), " - done.\n");
}

TEST(ReliefView, TheBoundingBoxIsDrawnBetweenTheProjectedCorners) {
  auto s = DefaultScene();
  SetUpView(*s);
  TestMachine m;
  DrawBoundingBox(*s, m->screen, 0, 20, 0, 10, 0, 30);
  for (const Vec3 c : {Vec3{0, 0, 0}, Vec3{20, 10, 30}, Vec3{20, 0, 0}, Vec3{0, 10, 30}}) {
    const ScreenPosition p = ProjectPoint(*s, c.x, c.y, c.z);
    EXPECT_EQ(m->screen.GetPixel(std::lround(p.sx.value()), std::lround(p.sy.value())), 5);
  }
}

}  // namespace
}  // namespace fx
