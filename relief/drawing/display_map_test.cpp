/*
 * Draws small flat or curved height maps with DisplayMap and judges the result by counts of pixels
 * per colour, by the colour at projected world points and by the printed counter. Heights are set
 * and PreparePhases run before each drawing. Where a test changes the light, DeriveParameters
 * follows that change and comes before both.
 */
#include "relief/drawing/display_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "relief/scene/relief_test_support.hpp"

namespace fx {
namespace {

using testing::DefaultScene;
using testing::TestMachine;

// How many pixels of each colour the screen shows.
std::array<int, 16> Histogram(const GraphicsScreen& screen) {
  std::array<int, 16> h{};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) ++h[screen.GetPixel(x, y)];
  }
  return h;
}

// Rounds the projected position to the nearest pixel, so callers pick points in the middle of a
// cell: one near an edge could round into the neighbouring cell.
int ColourAt(const ReliefScene& s, const GraphicsScreen& screen, float x, float y, float z) {
  const ScreenPosition p = ProjectPoint(s, x, y, z);
  return screen.GetPixel(std::lround(p.sx.value()), std::lround(p.sy.value()));
}

TEST(ReliefDisplayMap, AFlatMapShowsOneColourInBothWaysOfDrawing) {
  const struct {
    const char* what;
    int simple;
    std::function<void(ReliefScene&)> change;
    int colour;
  } cases[] = {
      {"default view", -1, [](ReliefScene&) {}, 8},
      {"default view", 0, [](ReliefScene&) {}, 8},
      {"eye below", -1, [](ReliefScene& s) { s.Yfrom = -100; }, 1},
      {"eye below", 0, [](ReliefScene& s) { s.Yfrom = -100; }, 1},
      {"light from below", -1, [](ReliefScene& s) { s.LtX = 0, s.LtY = -3, s.LtZ = 0; }, 2},
      {"light from below", 0, [](ReliefScene& s) { s.LtX = 0, s.LtY = -3, s.LtZ = 0; }, 2},
  };
  for (const auto& c : cases) {
    auto s = DefaultScene();
    s->Simple = c.simple;
    c.change(*s);
    DeriveParameters(*s);
    testing::SetHeights(*s, 101, 101, [](int, int) { return Real(0); });
    TestMachine m;
    testing::PreparePhases(*s, *m);
    DisplayMap(*s, *m);
    const std::array<int, 16> h = Histogram(m->screen);
    // The two counts fill the screen only if no third colour appears. A blank screen would pass
    // this too, hence the lower bound that follows.
    EXPECT_EQ(h[0] + h[c.colour], kScreenWidth * kScreenHeight) << c.what << " " << c.simple;
    EXPECT_GT(h[c.colour], 4000) << c.what << " " << c.simple;
    // x = 0.5 lies between columns 0 and 1, and column 0 is never a corner of a drawn cell.
    EXPECT_EQ(ColourAt(*s, m->screen, 0.5f, 0, 50.5f), 0) << "outer ring " << c.what;
  }
}

TEST(ReliefDisplayMap, OnlyCellsInsideTheOuterRingAreDrawn) {
  // With 4 columns and 6 rows, corners may lie in columns 1..2 and rows 1..4. That leaves one
  // column of three cells, centred on x = 1.5 and z = 1.5, 2.5 and 3.5.
  auto s = DefaultScene();
  s->Hp = 16;  // large cells
  s->Xat = 2, s->Yat = 0, s->Zat = 3;
  s->Xfrom = 10, s->Yfrom = 30, s->Zfrom = 40;
  testing::SetHeights(*s, 4, 6, [](int, int) { return Real(0); });
  TestMachine m;
  testing::PreparePhases(*s, *m);
  DisplayMap(*s, *m);
  // Each counter is 8 characters long, carriage return included, so stepping back 24 reaches the
  // three printed for the three rows of cells.
  EXPECT_EQ(m.Text().substr(m.Text().rfind(" - done.") - 24),
            "\r  4/  6\r  5/  6\r  6/  6 - done.\n");
  for (float z : {1.5f, 2.5f, 3.5f}) {
    EXPECT_NE(ColourAt(*s, m->screen, 1.5f, 0, z), 0) << z;
    EXPECT_EQ(ColourAt(*s, m->screen, 0.5f, 0, z), 0) << z;
    EXPECT_EQ(ColourAt(*s, m->screen, 2.5f, 0, z), 0) << z;
  }
  EXPECT_EQ(ColourAt(*s, m->screen, 1.5f, 0, 0.5f), 0);
  EXPECT_EQ(ColourAt(*s, m->screen, 1.5f, 0, 4.5f), 0);

  // A size of 3 leaves a single line, 1..1, in that direction, so no cell fits. With 3 rows there
  // is no row of cells to count either, and only the ending is printed.
  for (const auto& size : {std::array<int, 2>{3, 6}, std::array<int, 2>{6, 3}}) {
    auto t = DefaultScene();
    testing::SetHeights(*t, size[0], size[1], [](int, int) { return Real(0); });
    TestMachine n;
    testing::PreparePhases(*t, *n);
    const std::string before = n.Text();
    DisplayMap(*t, *n);
    EXPECT_EQ(Histogram(n->screen)[0], kScreenWidth * kScreenHeight);
    if (size[1] == 3) {
      EXPECT_EQ(n.Text().substr(before.size()), " - done.\n");
    }
  }
}

TEST(ReliefDisplayMap, AColourBelowZeroIsDrawnAsColourZero) {
  // Simple = 1 computes vertex normals, so an unlit triangle whose corners'
  // normals differ gets the lit formula with N·L < 0.
  auto s = DefaultScene();
  s->Simple = 1;
  s->LtX = 0, s->LtY = -1, s->LtZ = 0;
  DeriveParameters(*s);
  testing::SetHeights(*s, 20, 20, [](int j, int) { return Real::FromBits(0x3D4CCCCD) * j * j; });
  TestMachine m;
  testing::PreparePhases(*s, *m);
  // Colour 9 beforehand makes a 0 at the tested point proof of drawing, not of a pixel left
  // untouched.
  m->screen.FillBox(0, 0, 639, 399, 9);
  DisplayMap(*s, *m);
  // Halfway between columns 5 and 6 the flat triangles stand at (25 + 36) / 2 = 30.5 times the
  // factor, and x * x gives 30.25, close enough to project onto the same slope.
  const float x = 5.5f, z = 10.5f;
  EXPECT_EQ(ColourAt(*s, m->screen, x, Real::FromBits(0x3D4CCCCD).value() * x * x, z), 0);
}

}  // namespace
}  // namespace fx
