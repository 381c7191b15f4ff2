// An exact view's fast path held to the slow tier alone, pixel for pixel,
// on views chosen to break it: c = −2 and 2 exactly and the real axis in
// the view, orbits through 0, the cusp at 1/4, the tip c = i, the seahorse
// valley and the rabbit's edge, every rule; the checking mode, which holds
// every iteration of every pixel to its exact orbit; and both held to the
// direct loop at two numbers of bits far above the view's, where the two
// agree.
#include "exact/exact_view.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "deep/orbit/pixel_plane.hpp"
#include "exact/exact_count.hpp"

namespace fx {
namespace {

struct View {
  const char* name;
  DeepRule rule;
  int WX, WY;
  const char *Xmin, *Xmax, *Ymin, *Ymax;
  std::int32_t N;
  const char *A = "0", *B = "0";
};

// The frame's points, exactly: x0 = J·dx + Xmin, y0 = Ymax − I·dy.
ExactPlane PlaneOf(const View& v) {
  auto dec = [](const char* t) { return *ExactFormat::Parse(t); };
  ExactPlane p;
  p.rule = v.rule;
  p.N = v.N;
  const ExactReal xmin = dec(v.Xmin), ymax = dec(v.Ymax);
  const ExactReal dx = (dec(v.Xmax) - xmin) / (v.WX - 1), dy = (ymax - dec(v.Ymin)) / (v.WY - 1);
  for (int J = 0; J < v.WX; ++J) p.x0.push_back(J * dx + xmin);
  for (int I = 0; I < v.WY; ++I) p.y0.push_back(ymax - I * dy);
  p.a = dec(v.A), p.b = dec(v.B);
  return p;
}

std::vector<DirectCount> Counts(const ExactView& view, const ExactPlane& p) {
  std::vector<DirectCount> out(p.x0.size() * p.y0.size());
  for (size_t I = 0; I < p.y0.size(); ++I) {
    std::span<DirectCount> row(&out[I * p.x0.size()], p.x0.size());
    if (!view.Row(static_cast<int>(I), 0, row, {})) {
      for (size_t J = 0; J < p.x0.size(); ++J) row[J] = view.Point(p.x0[J], p.y0[I], {});
    }
  }
  return out;
}

const View kViews[] = {
    // −2, −1.5, ..., 2 by the real axis: −2 and 2 exactly, 0 and −1 (orbits
    // through 0), i and −i.
    {"whole", DeepRule::kConnset5, 9, 5, "-2", "2", "-1", "1", 1000},
    {"whole", DeepRule::kConnset2, 9, 5, "-2", "2", "-1", "1", 1000},
    {"cusp", DeepRule::kConnset5, 11, 3, "0.24", "0.26", "-0.01", "0.01", 20000},
    {"tip", DeepRule::kConnset5, 16, 10, "-0.0000000000000000000000000000005", "0.0000000000000000000000000000005",
     "0.9999999999999999999999999999996", "1.0000000000000000000000000000004", 3000},
    {"seahorse", DeepRule::kConnset5, 16, 10, "-0.74364388703715870475", "-0.74364388703715868475",
     "0.13182590420531196", "0.13182590420531198", 5000},
    {"seahorse", DeepRule::kConnset2, 12, 8, "-0.74364388703715870475", "-0.74364388703715868475",
     "0.13182590420531196", "0.13182590420531198", 3000},
    {"rabbit", DeepRule::kFillset10, 12, 8, "0.29", "0.31", "0.49", "0.51", 2000, "-0.123", "0.745"},
    {"rabbit", DeepRule::kFillset11, 12, 8, "-0.0000001", "0.0000001", "0.4499999", "0.4500001", 2000, "-0.123",
     "0.745"},
};

TEST(ExactView, FastPathIsTheSlowTier) {
  for (const View& v : kViews) {
    SCOPED_TRACE(testing::Message() << v.name << ", rule " << int(v.rule));
    const ExactPlane plane = PlaneOf(v);
    const ExactView fast(plane, DeepWay::kPerturbation), slow(plane, DeepWay::kDirect);
    const std::vector<DirectCount> got = Counts(fast, plane), want = Counts(slow, plane);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "pixel " << i;
    std::printf("%-8s rule %d: %lld of %zu pixels left to the slow tier\n", v.name, int(v.rule),
                static_cast<long long>(fast.slow_pixels()), got.size());
    // The direct loop far above the view's bits, where its two runs agree.
    int agreed = 0;
    for (size_t I = 0; I < plane.y0.size(); ++I) {
      for (size_t J = 0; J < plane.x0.size(); ++J) {
        DirectCount d[2];
        for (int k = 0; k < 2; ++k) {
          const long bits = fast.reference_bits() + 256L * (k + 1);
          BigReal x(bits), y(bits), a(bits), b(bits);
          mpfr_set_q(x, plane.x0[J].get(), MPFR_RNDN), mpfr_set_q(y, plane.y0[I].get(), MPFR_RNDN);
          mpfr_set_q(a, plane.a.get(), MPFR_RNDN), mpfr_set_q(b, plane.b.get(), MPFR_RNDN);
          d[k] = DirectLoop(v.rule, bits).Count(x, y, a, b, v.N);
        }
        if (d[0] == d[1]) {
          ++agreed;
          EXPECT_EQ(got[I * plane.x0.size() + J], d[0]) << "pixel (" << J << ", " << I << ")";
        }
      }
    }
    EXPECT_EQ(agreed, static_cast<int>(got.size()));
  }
}

// A first reference at fewer bits than tell the pixels apart (128 of 139)
// leaves every pixel of a deep view by glitch_test_1's minibrot, 32 × 20:
// past the slow tier's share they go to the reference at raised bits. Each count,
// whichever took it, is that of the view with the raised reference alone
// and, on a sample, the slow tier's alone.
TEST(ExactView, RaisedReferenceTakesWhatTheFirstLeaves) {
  const View v = {"glitch", DeepRule::kConnset5, 32, 20, "-1.769202652359507288938385746777611152493093",
                  "-1.769202652359507288938385746777611152493", "-0.056907669857677114457561819117793797194676",
                  "-0.056907669857677114457561819117793797194556", 60000};
  const ExactPlane plane = PlaneOf(v);
  ExactView coarse(plane, DeepWay::kPerturbation, {}, -30), fine(plane, DeepWay::kPerturbation, {}, kRaisedExtra);
  const ExactView slow(plane, DeepWay::kDirect);
  const ViewExponents e = ExponentsOf(plane);
  ASSERT_LT(coarse.reference_bits(), BitsToTellApart(e.largest, *e.finest));
  coarse.CountWhole({}, 4);
  fine.CountWhole({}, 4);
  EXPECT_GT(coarse.raised_pixels(), static_cast<std::int64_t>(plane.x0.size() * plane.y0.size() / 2));
  EXPECT_EQ(fine.raised_pixels(), 0);
  const std::vector<DirectCount> got = Counts(coarse, plane);
  EXPECT_EQ(got, Counts(fine, plane));
  for (size_t i = 0; i < got.size(); i += 7) {
    const size_t J = i % plane.x0.size(), I = i / plane.x0.size();
    EXPECT_EQ(got[i], slow.Point(plane.x0[J], plane.y0[I], {})) << "pixel (" << J << ", " << I << ")";
  }
  std::printf("glitch: %lld of %zu pixels to the raised reference, %lld to the slow tier\n",
              static_cast<long long>(coarse.raised_pixels()), got.size(),
              static_cast<long long>(coarse.slow_pixels()));
}

// Every iteration of every pixel held to its exact orbit (balls at four
// times the reference's bits): a broken bound, test or M throws.
TEST(ExactView, CheckingModeHoldsEveryIteration) {
  for (const View& v : kViews) {
    if (v.N > 5000) continue;  // the cusp's long stays: the other views cover every rule
    SCOPED_TRACE(testing::Message() << v.name << ", rule " << int(v.rule));
    const ExactPlane plane = PlaneOf(v);
    const ExactView checked(plane, DeepWay::kChecking), slow(plane, DeepWay::kDirect);
    EXPECT_EQ(Counts(checked, plane), Counts(slow, plane));
  }
}

}  // namespace
}  // namespace fx
