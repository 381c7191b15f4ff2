// The double format's vector lanes against the scalar double loop, on rows
// of hostile points: ties of x² + y² with the escape radius, signed zeros,
// subnormal and huge points whose squares overflow, orbits that repeat at
// once, limits up to the largest; at every lane width the machine has.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "connset/connset.hpp"
#include "fillset/fillset.hpp"
#include "formats/ieee_format.hpp"
#include "orbit/lane_width.hpp"

namespace fx {
namespace {

using D = DoubleFormat;

// A row's points: some of few bits (ties and exact repeats), some random in
// the picture, some extreme. `quick`: only points whose orbits end or repeat
// within a few iterations, for the largest limit.
std::vector<D::Real> HostileRow(std::mt19937& rng, int columns, bool quick = false) {
  const double few_bits[] = {-2, -1, 0, -0.0, 1, 2, 3, 0.25, -0.75, -1.75, 0.5, -2.0000000000000004};
  const double extreme[] = {1e200, -1e160, 4.9e-324, -2.2250738585072014e-308, 0x1p60, -0x1.fffffffffffffp59};
  std::uniform_real_distribution<double> near(-2.1, 1.2);
  std::vector<D::Real> row;
  for (int j = 0; j < columns; ++j) {
    const unsigned kind = quick ? rng() % 4 : rng() % 10;
    if (quick && kind < 3) {
      row.push_back(D::Real(D::Ext(few_bits[rng() % 7])));
      continue;
    }
    const double v = kind < 3 ? few_bits[rng() % std::size(few_bits)]
                     : kind == 3 ? extreme[rng() % std::size(extreme)]
                                 : near(rng);
    row.push_back(D::Real(D::Ext(v)));
  }
  return row;
}

// The lanes' whole row against each point's scalar loop: the same counts,
// or, where the lanes leave the row, a point whose loop raises an error.
// `largest`: the largest limit among those tried (the logistic form's
// orbits from 1/2 at c = 1 or 3 creep for ever, so not with it).
template <class V>
int CompareRows(const char* name, V variant, unsigned seed, int rounds, bool largest = true) {
  std::mt19937 rng(seed);
  int laned = 0;
  for (int round = 0; round < rounds; ++round) {
    const int columns = 1 + static_cast<int>(rng() % 40);
    const int limits[] = {1, 2, 7, 60, 1000, 2147483647};
    const Int32 N = rng() % 4 == 0 ? Int32(limits[rng() % (std::size(limits) - (largest ? 0 : 1))])
                                   : Int32(1 + static_cast<int>(rng() % 500));
    const bool quick = N == Int32(2147483647);
    const std::vector<D::Real> x0s = HostileRow(rng, columns, quick);
    const D::Real y0 = HostileRow(rng, 1, quick)[0];
    std::vector<Int32> counts(x0s.size());
    const bool whole = variant.RowCountsFast(x0s, y0, N, counts);
    laned += whole;
    bool some_raise = false;
    for (size_t j = 0; j < x0s.size(); ++j) {
      SCOPED_TRACE(std::string(name) + " round " + std::to_string(round) + " column " + std::to_string(j) +
                   " x0 " + D::Text(x0s[j]) + " y0 " + D::Text(y0) + " N " + std::to_string(N.value()));
      try {
        const Int32 scalar = variant.PointCountFast(x0s[j], y0, N);
        if (whole) {
          EXPECT_EQ(counts[j].value(), scalar.value());
        }
      } catch (const PlatformError&) {
        some_raise = true;
        EXPECT_FALSE(whole) << "the lanes gave a count where the scalar loop raises";
      }
    }
    // The logistic form leaves a row with a point of 2^60 or more to the
    // scalar way as it stands.
    bool small = std::fabs(y0.value()) < 0x1p60;
    for (const D::Real& x0 : x0s) small &= std::fabs(x0.value()) < 0x1p60;
    if (!whole && (small || std::string(name) != "connset3")) {
      EXPECT_TRUE(some_raise) << name << " round " << round << ": the lanes left a row that does not fail";
    }
  }
  return laned;
}

void EveryRule(const char* width) {
  setenv("FX_LANES", width, 1);
  SCOPED_TRACE(width);
  Fillset10Of<D> julia;
  julia.A = D::Real(D::Ext(-0.12));
  julia.B = D::Real(D::Ext(0.75));
  Fillset11Of<D> two;
  two.A = D::Real(D::Ext(-1));
  two.B = D::Real(D::Ext(0));
  const int laned = CompareRows("connset5", Connset5Of<D>{}, 1, 150) + CompareRows("connset2", Connset2Of<D>{}, 2, 150) +
                    CompareRows("connset4", Connset4Of<D>{}, 3, 150) + CompareRows("connset3", Connset3Of<D>{}, 4, 150, false) +
                    CompareRows("fillset10", julia, 5, 150) + CompareRows("fillset11", two, 6, 150);
  if (ChosenLaneWidth() != LaneWidth::kScalar) {
    EXPECT_GT(laned, 300);  // the lanes did run
  }
  unsetenv("FX_LANES");
}

TEST(DoubleLanes, EachLaneIsTheScalarDoubleLoop) {
  EveryRule("avx512");
  EveryRule("avx2");
}

}  // namespace
}  // namespace fx
