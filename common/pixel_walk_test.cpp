// Every walk gives each pixel the point PointOfPixel gives it, bit for bit,
// also where a row is given at once and in a mirrored picture; and the
// variant concept refuses a variant whose count is missing or mistyped.
#include "common/pixel_walk.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>

#include "common/map_variant.hpp"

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

struct Complete : MapVariantBase {
  static constexpr FamilyText kFamily{"t", "x", "y"};
  Int16 PointCount(Real, Real, Int16) const { return 0; }
  Int16 PointCountFast(Real, Real, Int16) const { return 0; }
  bool RowCountsFast(std::span<const Real>, Real, Int16, std::span<Int16>) const { return false; }
};
struct MisspeltRow : MapVariantBase {
  static constexpr FamilyText kFamily{"t", "x", "y"};
  Int16 PointCount(Real, Real, Int16) const { return 0; }
  Int16 PointCountFast(Real, Real, Int16) const { return 0; }
  bool RowCountFast(std::span<const Real>, Real, Int16, std::span<Int16>) const { return false; }
};
struct MistypedFast : MapVariantBase {
  static constexpr FamilyText kFamily{"t", "x", "y"};
  Int16 PointCount(Real, Real, Int16) const { return 0; }
  int PointCountFast(Real, Real, Int16) const { return 0; }
  bool RowCountsFast(std::span<const Real>, Real, Int16, std::span<Int16>) const { return false; }
};
// Meant to give its own first precomputation, which is misspelt: with only
// the other defaults taken, nothing stands in for it.
struct MisspeltPrecomputation : NoParameters, NoSecondPrecomputation {
  static constexpr FamilyText kFamily{"t", "x", "y"};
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
