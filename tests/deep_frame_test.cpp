// Deep views in the programs. deep/'s direct loop, which its fast path is
// proven against, is held here to the programs' own rules at a number of
// bits as the frame's literal loop runs them, pixel for pixel, so that a
// count proven the one is the other; and the frame's counts of a view by
// the fast path (DeepRows) are the literal loop's, row by row from any
// column, or the fast path stands aside where the direct walk must run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "connset/connset.hpp"
#include "deep/orbit/direct_orbit.hpp"
#include "fillset/fillset.hpp"
#include "frame/deep_rows.hpp"
#include "frame/pixel_walk.hpp"
#include "machine/break_key.hpp"

namespace fx {
namespace {

struct View {
  const char* name;
  DeepRule rule;
  const char *Xmin, *Xmax, *Ymin, *Ymax;
  int WX, WY;
  std::int32_t N;
  const char *A = "0", *B = "0";
};

constexpr const char* kSeaXmin = "-0.743643887037158704757191506114774";
constexpr const char* kSeaXmax = "-0.743643887037158704747191506114774";
constexpr const char* kSeaYmin = "0.131825904205311970490007056385139";
constexpr const char* kSeaYmax = "0.131825904205311970496257056385139";
// About the repelling fixed point of z² − 0.123 + 0.745i, on the edge of
// its Julia set, 1e-20 wide.
constexpr const char* kRabbitXmin = "1.276581949455925920005892372312738";
constexpr const char* kRabbitXmax = "1.276581949455925920015892372312738";
constexpr const char* kRabbitYmin = "-0.479666054897327793316204723716885";
constexpr const char* kRabbitYmax = "-0.479666054897327793309954723716885";

BitsReal Value(const char* text) {
  const std::optional<BitsReal> v = BitsFormat::Parse(text);
  if (!v) ADD_FAILURE() << "not a number: " << text;
  return v ? *v : BitsReal(0);
}

FrameParametersOf<BitsFormat> FrameOf(const View& v) {
  return {Int16(v.WX), Int16(v.WY), Value(v.Xmin), Value(v.Xmax), Value(v.Ymin), Value(v.Ymax), Int32(v.N)};
}

// The count of the variant's rule, or the Overflow it raises. At the
// largest N the loop with the repeat check stands in for the literal one,
// which would take 2^31 iterations for a point that stays.
template <class V>
DirectCount RuleCount(const V& variant, const BitsReal& x0, const BitsReal& y0, Int32 N) {
  try {
    const Int32 count = N.value() == 2147483647 ? variant.PointCountFast(x0, y0, N) : variant.PointCount(x0, y0, N);
    return {count.value(), false};
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Overflow);
    return {0, true};
  }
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

// Every pixel's count by the rule, row by row, at the frame's points.
template <class V>
std::vector<DirectCount> LiteralCounts(const View& v) {
  const V variant = VariantOf<V>(v);
  const FrameParametersOf<BitsFormat> p = FrameOf(v);
  const PixelSpacingOf<BitsFormat> spacing = SpacingOf(p);
  std::vector<DirectCount> counts;
  for (int I = 0; I < v.WY; ++I) {
    const BitsReal y0 = RowY0(spacing, Int16(I));
    for (int J = 0; J < v.WX; ++J) counts.push_back(RuleCount(variant, ColumnX0(spacing, Int16(J)), y0, p.N));
  }
  return counts;
}

// The counts, as the two agree on them.
template <class V>
std::vector<DirectCount> ExpectDirectLoopIsTheRule(const View& v, long bits) {
  SetBitsPrecision(static_cast<int>(bits));
  const V variant = VariantOf<V>(v);
  const FrameParametersOf<BitsFormat> p = FrameOf(v);
  const PixelSpacingOf<BitsFormat> spacing = SpacingOf(p);
  DirectLoop loop(v.rule, bits);
  const BitsReal a = Value(v.A), b = Value(v.B);
  std::vector<DirectCount> counts;
  for (int I = 0; I < v.WY; ++I) {
    const BitsReal y0 = RowY0(spacing, Int16(I));
    for (int J = 0; J < v.WX; ++J) {
      const BitsReal x0 = ColumnX0(spacing, Int16(J));
      const DirectCount want = loop.Count(x0.get(), y0.get(), a.get(), b.get(), v.N);
      const DirectCount got = RuleCount(variant, x0, y0, p.N);
      EXPECT_EQ(got.overflow, want.overflow) << v.name << " at " << bits << " bits, pixel " << J << ", " << I;
      if (!got.overflow) {
        EXPECT_EQ(got.count, want.count) << v.name << " at " << bits << " bits, pixel " << J << ", " << I;
      }
      counts.push_back(want);
    }
  }
  return counts;
}

// body.template operator()<V>() with the variant V of the rule.
template <class Body>
void WithVariant(DeepRule rule, Body body) {
  switch (rule) {
    case DeepRule::kConnset5: return body.template operator()<Connset5Of<BitsFormat>>();
    case DeepRule::kConnset2: return body.template operator()<Connset2Of<BitsFormat>>();
    case DeepRule::kFillset10: return body.template operator()<Fillset10Of<BitsFormat>>();
    case DeepRule::kFillset11: return body.template operator()<Fillset11Of<BitsFormat>>();
  }
}

const std::vector<View>& Views() {
  using R = DeepRule;
  static const std::vector<View> views = {
      {"seahorse 1e-20", R::kConnset5, kSeaXmin, kSeaXmax, kSeaYmin, kSeaYmax, 6, 4, 3000},
      {"seahorse 1e-20, connset2", R::kConnset2, kSeaXmin, kSeaXmax, kSeaYmin, kSeaYmax, 6, 4, 3000},
      {"rabbit's edge 1e-20", R::kFillset10, kRabbitXmin, kRabbitXmax, kRabbitYmin, kRabbitYmax, 6, 4, 2000,
       "-0.123", "0.745"},
      {"rabbit's edge 1e-20, fillset11", R::kFillset11, kRabbitXmin, kRabbitXmax, kRabbitYmin, kRabbitYmax, 6, 4,
       2000, "-0.123", "0.745"},
      // The points right of the cusp at 1/4 escape after 33000 to 65000
      // iterations, those left of it stay.
      {"cusp, N beyond 32767", R::kConnset5, "0.249999999", "0.250000009", "-1e-13", "1e-13", 4, 2, 40000},
      {"cusp, connset2", R::kConnset2, "0.249999999", "0.250000009", "-1e-13", "1e-13", 4, 2, 40000},
      {"N = 0", R::kConnset2, "-2", "0.5", "-1.25", "1.25", 5, 4, 0},
      {"N = 1", R::kFillset10, "-1.6", "1.6", "-1", "1", 5, 4, 1, "-0.123", "0.745"},
      {"N = 2", R::kConnset5, "-2", "0.5", "-1.25", "1.25", 5, 4, 2},
      {"N = 2, fillset11", R::kFillset11, "-3", "3", "-2", "2", 5, 4, 2, "0.3", "0"},
      // Points that stay, each to an exact repeat: the Overflow of the
      // counter's last step, as the programs raise it.
      {"largest N", R::kConnset5, "-0.01", "0.01", "-0.01", "0.01", 3, 2, 2147483647},
      {"largest N, fillset10", R::kFillset10, "-0.5", "0.5", "-0.5", "0.5", 3, 2, 2147483647, "-0.1", "0.1"},
  };
  return views;
}

TEST(DeepFrame, DirectLoopIsTheProgramsRule) {
  for (const View& v : Views()) {
    for (long bits : {64L, 128L, 256L}) {
      std::vector<DirectCount> counts;
      WithVariant(v.rule, [&]<class V>() { counts = ExpectDirectLoopIsTheRule<V>(v, bits); });
      // The views still reach what they are there for.
      bool overflows = false, beyond_32767 = false;
      for (const DirectCount& c : counts) overflows |= c.overflow, beyond_32767 |= c.count > 32767;
      EXPECT_EQ(overflows, v.N == 2147483647) << v.name << " at " << bits << " bits";
      if (v.N == 40000) {
        EXPECT_TRUE(beyond_32767) << v.name << " at " << bits << " bits";
      }
    }
  }
}

// The rows the frame commits from the fast path's counts: the literal
// loop's, from any column a part of a row starts at.
TEST(DeepFrame, RowsAreTheLiteralLoops) {
  SetBitsPrecision(128);
  for (const View& v : {Views()[0], Views()[1], Views()[2], Views()[3], Views()[4]}) {
    WithVariant(v.rule, [&]<class V>() {
      const V variant = VariantOf<V>(v);
      const DeepRows rows(v.rule, FrameOf(v), DeepConstantOf(variant));
      ASSERT_TRUE(rows.taken()) << v.name;
      const std::vector<DirectCount> want = LiteralCounts<V>(v);
      for (int I = 0; I < v.WY; ++I) {
        for (int first : {0, 3}) {
          std::vector<Int32> got(static_cast<size_t>(v.WX - first));
          ASSERT_TRUE(rows.Row(Int16(I), first, got)) << v.name;
          for (size_t n = 0; n < got.size(); ++n) {
            EXPECT_EQ(got[n].value(), want[static_cast<size_t>(I * v.WX + first) + n].count) << v.name << ", row " << I;
          }
        }
      }
    });
  }
}

// Where the fast path stands aside, the frame's direct walk runs and
// raises what it raises in its place.
TEST(DeepFrame, StandsAsideForTheDirectWalk) {
  SetBitsPrecision(128);
  View sea = Views()[0];
  struct Case {
    const char* why;
    View view;
    bool direct_asked = false, break_pressed = false;
  };
  auto with = [&](auto change) {
    View v = sea;
    change(v);
    return v;
  };
  const Case cases[] = {
      {"FX_DEEP=direct", sea, true},
      {"the break key", sea, false, true},
      {"N below 0", with([](View& v) { v.N = -1; })},
      {"the largest N, whose last step overflows", with([](View& v) { v.N = 2147483647; })},
      {"one column: dx divides by zero", with([](View& v) { v.WX = 1; })},
      {"a point beyond 2^1000", with([](View& v) { v.Xmin = "-2e301", v.Xmax = "2e301"; })},
  };
  for (const Case& c : cases) {
    if (c.direct_asked) setenv("FX_DEEP", "direct", 1);
    if (c.break_pressed) PressBreak();
    const DeepRows rows(c.view.rule, FrameOf(c.view), {});
    unsetenv("FX_DEEP");
    ClearBreak();
    EXPECT_FALSE(rows.taken()) << c.why;
    std::vector<Int32> counts(1);
    EXPECT_FALSE(rows.Row(Int16(0), 0, counts)) << c.why;
  }
}

}  // namespace
}  // namespace fx
