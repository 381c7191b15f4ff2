// Exact views in the programs: the frame's counts of a view by exact/
// (ExactRows, row by row and point by point) are the programs' own rules
// run literally in exact arithmetic (the ExactFormat, every value an exact
// rational), pixel for pixel, on short loops where those exact numbers are
// still small: the tie views (|c|² = 4 at 1.2 + 1.6i, |z|² = 9 at
// 1.8 + 2.4i), −2 and 2, orbits through 0, and a deep corner of the
// seahorse valley; and a zoom of an exact view gives short decimals within
// 1/1024 of a pixel spacing of its corners.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "connset/connset.hpp"
#include "fillset/fillset.hpp"
#include "frame/exact_rows.hpp"
#include "frame/pixel_walk.hpp"
#include "frame/zoom_view.hpp"

namespace fx {
namespace {

struct View {
  DeepRule rule;
  const char *Xmin, *Xmax, *Ymin, *Ymax;
  int WX, WY;
  std::int32_t N;
  const char *A = "0", *B = "0";
};

ExactReal Value(const char* text) { return *ExactFormat::Parse(text); }

FrameParametersOf<ExactFormat> FrameOf(const View& v) {
  return {Int16(v.WX), Int16(v.WY), Value(v.Xmin), Value(v.Xmax), Value(v.Ymin), Value(v.Ymax), Int32(v.N)};
}

template <class V>
V VariantOf(const View& v) {
  V variant;
  if constexpr (requires { variant.A; }) {
    variant.A = Value(v.A);
    variant.B = Value(v.B);
  }
  return variant;
}

// Row by row: the rule's literal loop at the frame's exact points, and
// exact/'s counts of the same view through ExactRows.
template <class V>
void ExpectRowsAreTheLiteralLoop(const View& v) {
  const V variant = VariantOf<V>(v);
  const FrameParametersOf<ExactFormat> p = FrameOf(v);
  const PixelSpacingOf<ExactFormat> spacing = SpacingOf(p);
  const ExactRows rows(v.rule, p, ExactConstantOf(variant));
  for (int I = 0; I < v.WY; ++I) {
    const ExactReal y0 = RowY0(spacing, Int16(I));
    std::vector<Int32> got(static_cast<size_t>(v.WX));
    ASSERT_TRUE(rows.Row(Int16(I), 0, got));
    for (int J = 0; J < v.WX; ++J) {
      const ExactReal x0 = ColumnX0(spacing, Int16(J));
      const Int32 want = variant.PointCount(x0, y0, p.N);
      EXPECT_EQ(got[static_cast<size_t>(J)].value(), want.value()) << "pixel (" << J << ", " << I << ")";
      EXPECT_EQ(rows.Point(x0, y0).value(), want.value()) << "pixel (" << J << ", " << I << ")";
    }
  }
}

TEST(ExactFrame, RowsAreTheRulesInExactArithmetic) {
  // 1.2 + 1.6i at pixel (0, 1); −2, 0, 2 and ±i in the whole view.
  const View ties{DeepRule::kConnset5, "1.2", "1.3", "1.6", "1.7", 2, 2, 8};
  const View whole{DeepRule::kConnset5, "-2", "2", "-1", "1", 9, 5, 8};
  const View corner{DeepRule::kConnset5, "-0.743643887037158704757191506114774",
                    "-0.743643887037158704747191506114774", "0.131825904205311970490007056385139",
                    "0.131825904205311970496257056385139", 6, 4, 7};
  for (const View& v : {ties, whole, corner}) {
    ExpectRowsAreTheLiteralLoop<Connset5Of<ExactFormat>>(v);
    View c2 = v;
    c2.rule = DeepRule::kConnset2;
    ExpectRowsAreTheLiteralLoop<Connset2Of<ExactFormat>>(c2);
  }
  // 1.8 + 2.4i and −1.8 − 2.4i among the nine points, fixed and on the way.
  const View julia{DeepRule::kFillset10, "-1.8", "1.8", "-2.4", "2.4", 3, 3, 8, "4.32", "-6.24"};
  ExpectRowsAreTheLiteralLoop<Fillset10Of<ExactFormat>>(julia);
  View julia11 = julia;
  julia11.rule = DeepRule::kFillset11;
  ExpectRowsAreTheLiteralLoop<Fillset11Of<ExactFormat>>(julia11);
  const View rabbit{DeepRule::kFillset10, "-1.5", "1.5", "-1", "1", 7, 5, 8, "-0.123", "0.745"};
  ExpectRowsAreTheLiteralLoop<Fillset10Of<ExactFormat>>(rabbit);
}

// A dragged rectangle's corners and a right click's point, each the
// shortest decimal within 1/1024 of the pixel spacing of the exact point.
TEST(ExactFrame, ZoomGivesShortDecimalsNearTheCorners) {
  const FrameParametersOf<ExactFormat> p = FrameOf({DeepRule::kConnset5, "-2", "1", "-1", "1", 640, 400, 100});
  const PixelSpacingOf<ExactFormat> s = SpacingOf(p);
  ZoomGesture drag;
  drag.kind = ZoomGesture::Kind::In;
  drag.from = {100, 50}, drag.to = {300, 210};
  const FrameParametersOf<ExactFormat> q = ZoomedView(p, drag);
  const ExactReal tx = Abs(s.dx) / 1024, ty = Abs(s.dy) / 1024;
  EXPECT_TRUE(Abs(q.Xmin - ColumnX0(s, Int16(100))) <= tx);
  EXPECT_TRUE(Abs(q.Xmax - ColumnX0(s, Int16(300))) <= tx);
  EXPECT_TRUE(Abs(q.Ymax - RowY0(s, Int16(50))) <= ty);
  EXPECT_TRUE(Abs(q.Ymin - RowY0(s, Int16(210))) <= ty);
  for (const ExactReal* v : {&q.Xmin, &q.Xmax, &q.Ymin, &q.Ymax}) {
    EXPECT_LE(ExactFormat::Text(*v).size(), 9u) << ExactFormat::Text(*v);  // a few digits, not the rational's
  }
  EXPECT_EQ(ExactFormat::Text(q.Xmin), ExactFormat::Text(ShortestDecimalNear(ColumnX0(s, Int16(100)), tx)));
  ZoomGesture click;
  click.kind = ZoomGesture::Kind::Out;
  click.from = {321, 200};
  const FrameParametersOf<ExactFormat> o = ZoomedView(p, click);
  EXPECT_TRUE(o.Xmax - o.Xmin == 2 * (p.Xmax - p.Xmin));
  EXPECT_TRUE(Abs((o.Xmin + o.Xmax) / 2 - ColumnX0(s, Int16(321))) <= tx);
}

}  // namespace
}  // namespace fx
