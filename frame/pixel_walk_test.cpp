// Every walk gives each pixel the point PointOfPixel gives it, bit for bit,
// also where a row is given at once and in a mirrored picture; the fast walk
// fails where the literal one does; and the variant concept refuses a
// variant whose count is missing or mistyped.
#include "frame/pixel_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/map_variant.hpp"
#include "platform/platform_error.hpp"
#include "platform/test_support.hpp"

namespace fx {
namespace {

using Points = std::map<std::pair<int, int>, std::pair<uint32_t, uint32_t>>;

Points Expected(const FrameParameters& p) {
  const PixelSpacing s = SpacingOf(p);
  Points points;
  for (Int16 I = 0; I < p.WY; ++I) {
    for (Int16 J = 0; J < p.WX; ++J) {
      const PlanePoint q = PointOfPixel(s, J, I);
      points[{J.value(), I.value()}] = {q.x0.bits(), q.y0.bits()};
    }
  }
  return points;
}

// A pixel's result is its point itself.
using Bits = std::pair<uint32_t, uint32_t>;

TEST(PixelWalk, EveryWalkGivesThePointOfThePixel) {
  FrameParameters pictures[] = {
      {7, 5, -2.0f, 0.75f, -1.25f, 1.25f, 1},
      {9, 4, 0.3f, -0.1f, 1e-3f, 2e-3f, 1},  // mirrored, narrow
  };
  for (const FrameParameters& p : pictures) {
    const Points expected = Expected(p);
    std::FILE* out = std::tmpfile();
    Machine machine("test", -1, out);
    Points literal, fast, rows;
    auto record = [](Points& into) {
      return [&into](Int16 J, Int16 I, Bits b) { into[{J.value(), I.value()}] = b; };
    };
    auto point = [](Real x0, Real y0) { return Bits{x0.bits(), y0.bits()}; };
    WalkPixels(machine, p, point, record(literal));
    WalkPixelsFast<Bits>(machine, p, 3, point, record(fast));
    WalkPixelsFast<Bits>(machine, p, 3, point, record(rows),
                         [](std::span<const Real> x0s, Real y0, std::span<Bits> out) {
                           for (size_t J = 0; J < x0s.size(); ++J) out[J] = {x0s[J].bits(), y0.bits()};
                           return true;
                         });
    EXPECT_EQ(literal, expected);
    EXPECT_EQ(fast, expected);
    EXPECT_EQ(rows, expected);
    std::fclose(out);
  }
}

// Where the walks fail: a pixel's point, or what is done with its result
// (the commit, or on the fast walk its preparation on the row's thread);
// {-1, -1} nowhere.
struct Faults {
  std::pair<int, int> point, commit;
};

struct WalkOutcome {
  std::vector<std::pair<int, int>> committed;  // the pixels, in order
  std::string text;                            // the row counters
  std::string error;
  bool operator==(const WalkOutcome&) const = default;
};

// threads 0: the literal walk.
WalkOutcome WalkWithFaults(const FrameParameters& p, const Faults& f, int threads) {
  using Pixel = std::pair<int, int>;
  const PixelSpacing s = SpacingOf(p);
  std::map<std::pair<uint32_t, uint32_t>, Pixel> pixel_of;
  for (Int16 I = 0; I < p.WY; ++I) {
    for (Int16 J = 0; J < p.WX; ++J) {
      const PlanePoint q = PointOfPixel(s, J, I);
      pixel_of[{q.x0.bits(), q.y0.bits()}] = {J.value(), I.value()};
    }
  }
  const auto point = [&](Real x0, Real y0) {
    const Pixel at = pixel_of.at({x0.bits(), y0.bits()});
    if (at == f.point) Raise(ErrorKind::Overflow);
    return at;
  };
  std::FILE* out = std::tmpfile();
  WalkOutcome o;
  {
    Machine machine("test", -1, out);
    try {
      if (threads == 0) {
        WalkPixels(machine, p, point, [&](Int16, Int16, Pixel at) {
          if (at == f.commit) Raise(ErrorKind::DivisionByZero);
          o.committed.push_back(at);
        });
      } else {
        WalkRowsFast<Pixel, std::vector<Pixel>>(
            machine, p, threads, point, NoRowAtOnce{}, std::vector<Pixel>(static_cast<size_t>(p.WX.value())),
            [&](int first, std::span<const Pixel> results, std::vector<Pixel>& prepared, int& J) {
              for (; J < first + static_cast<int>(results.size()); ++J) {
                const Pixel at = results[static_cast<size_t>(J - first)];
                if (at == f.commit) Raise(ErrorKind::DivisionByZero);
                prepared[static_cast<size_t>(J)] = at;
              }
            },
            [&](Int16, std::span<const Pixel> results, const std::vector<Pixel>& prepared) {
              EXPECT_TRUE(std::ranges::equal(results, std::span(prepared).first(results.size())));
              o.committed.insert(o.committed.end(), results.begin(), results.end());
            });
      }
    } catch (const PlatformError& e) {
      o.error = e.what();
    }
  }
  o.text = testing::ReadBack(out);
  std::fclose(out);
  return o;
}

// Whichever comes first in the literal order is the error, after the same
// pixels and counters, however many threads draw, also where the last rows
// are drawn in parts (of 8 and 12 columns here: RowParts).
TEST(PixelWalk, TheFastWalkFailsWhereTheLiteralOneDoes) {
  const FrameParameters p{20, 5, -2.0f, 0.75f, -1.25f, 1.25f, 1};
  const Faults cases[] = {
      {{-1, -1}, {-1, -1}},  // none
      {{4, 2}, {-1, -1}},    // a point
      {{-1, -1}, {6, 1}},    // a commit
      {{5, 4}, {3, 4}},      // both in one row, the commit first
      {{3, 4}, {5, 4}},      // both in one row, the point first
      {{12, 4}, {5, 4}},     // in two parts of a row, the commit first
      {{5, 4}, {12, 4}},     // the point first
      {{15, 3}, {9, 3}},     // both in its second part
      {{2, 3}, {2, 3}},      // both at one pixel: its point comes first
      {{19, 0}, {0, 4}},     // the first row's last pixel, the last row's first
      {{0, 4}, {19, 0}},
  };
  ASSERT_EQ(RowParts(20), 2);
  for (const Faults& f : cases) {
    const WalkOutcome literal = WalkWithFaults(p, f, 0);
    for (const int threads : {1, 3, 8}) {
      SCOPED_TRACE("point fails at (" + std::to_string(f.point.first) + ", " + std::to_string(f.point.second) +
                   "), commit at (" + std::to_string(f.commit.first) + ", " + std::to_string(f.commit.second) +
                   "), threads " + std::to_string(threads));
      EXPECT_EQ(WalkWithFaults(p, f, threads), literal);
    }
  }
}

struct Complete : MapVariantBase<SingleFormat> {
  using Format = SingleFormat;
  static constexpr FamilyText kFamily{"t", "x", "y"};
  static constexpr CountMeaning kCount = kIterationCount;
  Int16 PointCount(Real, Real, Int16) const { return 0; }
  Int16 PointCountFast(Real, Real, Int16) const { return 0; }
  bool RowCountsFast(std::span<const Real>, Real, Int16, std::span<Int16>) const { return false; }
};
struct MisspeltRow : MapVariantBase<SingleFormat> {
  using Format = SingleFormat;
  static constexpr FamilyText kFamily{"t", "x", "y"};
  static constexpr CountMeaning kCount = kIterationCount;
  Int16 PointCount(Real, Real, Int16) const { return 0; }
  Int16 PointCountFast(Real, Real, Int16) const { return 0; }
  bool RowCountFast(std::span<const Real>, Real, Int16, std::span<Int16>) const { return false; }
};
struct MistypedFast : MapVariantBase<SingleFormat> {
  using Format = SingleFormat;
  static constexpr FamilyText kFamily{"t", "x", "y"};
  static constexpr CountMeaning kCount = kIterationCount;
  Int16 PointCount(Real, Real, Int16) const { return 0; }
  int PointCountFast(Real, Real, Int16) const { return 0; }
  bool RowCountsFast(std::span<const Real>, Real, Int16, std::span<Int16>) const { return false; }
};
// Meant to give its own first precomputation, which is misspelt: with only
// the other defaults taken, nothing stands in for it.
struct MisspeltPrecomputation : NoParameters<SingleFormat>, NoSecondPrecomputation {
  using Format = SingleFormat;
  static constexpr FamilyText kFamily{"t", "x", "y"};
  static constexpr CountMeaning kCount = kIterationCount;
  void FirstPrecomputaton() {}
  Int16 PointCount(Real, Real, Int16) const { return 0; }
  Int16 PointCountFast(Real, Real, Int16) const { return 0; }
  bool RowCountsFast(std::span<const Real>, Real, Int16, std::span<Int16>) const { return false; }
};

TEST(MapVariant, AMissingOrMistypedMemberIsRefused) {
  static_assert(MapVariant<Complete>);
  static_assert(!MapVariant<MisspeltRow>);
  static_assert(!MapVariant<MistypedFast>);
  static_assert(!MapVariant<MisspeltPrecomputation>);
}

}  // namespace
}  // namespace fx
