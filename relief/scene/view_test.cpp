#include "relief/scene/view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "platform/platform_error.hpp"
#include "relief/scene/relief_test_support.hpp"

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

// Where a camera at the eye, looking at the target, shows a world point:
// its offsets along the camera's right and up axes over its depth along the
// line of sight, scaled by Hp / ViewUnit to the 200 pixels of half the
// screen's height. Built from vectors in long double, not from the matrix.
struct Camera {
  using L = long double;
  L eye[3], right[3], up[3], ahead[3], scale;
  explicit Camera(const ReliefScene& s) {
    const L at[3] = {s.Xat.value(), s.Yat.value(), s.Zat.value()};
    eye[0] = s.Xfrom.value(), eye[1] = s.Yfrom.value(), eye[2] = s.Zfrom.value();
    for (int k = 0; k < 3; ++k) ahead[k] = at[k] - eye[k];
    Normalise(ahead);
    // right = ahead × (0, 1, 0); up = right × ahead
    right[0] = -ahead[2], right[1] = 0, right[2] = ahead[0];
    Normalise(right);
    up[0] = right[1] * ahead[2] - right[2] * ahead[1];
    up[1] = right[2] * ahead[0] - right[0] * ahead[2];
    up[2] = right[0] * ahead[1] - right[1] * ahead[0];
    scale = 200.0L * s.Hp.value() / s.ViewUnit.value();
  }
  static void Normalise(L v[3]) {
    const L n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) v[k] /= n;
  }
  static L Dot(const L a[3], const L b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  std::pair<L, L> Show(L x, L y, L z) const {
    const L d[3] = {x - eye[0], y - eye[1], z - eye[2]};
    const L depth = Dot(d, ahead);
    return {320 + scale * Dot(d, right) / depth, 200 - scale * Dot(d, up) / depth};
  }
};

TEST(ReliefView, GetCoordKeepsTheUnroundedPositionsAndDotsThem) {
  auto s = DefaultScene();
  testing::SetHeights(*s, 3, 2, [](int j, int i) { return Real(j * 10 + i); });
  SetUpView(*s);
  TestMachine m;
  GetCoord(*s, *m);
  const Camera camera(*s);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      const auto [sx, sy] = camera.Show(j, j * 10 + i, i);
      // Within single-precision rounding of the camera's view, far finer
      // than a pixel: the positions are kept unrounded.
      EXPECT_NEAR(s->SX(j, i).value(), sx, 1e-3) << j << "," << i;
      EXPECT_NEAR(s->SY(j, i).value(), sy, 1e-3) << j << "," << i;
      EXPECT_EQ(m->screen.GetPixel(std::lround(sx), std::lround(sy)), 1) << j << "," << i;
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
