// The fast frame (rows on several cores, exact periodicity checking, a row's
// orbits interleaved) against the literal one-pixel-at-a-time frame: on
// random pictures, parameters and limits both must leave the same screen,
// the same text and the same error.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>

#include "formats/bits_format.hpp"
#include "formats/ieee_format.hpp"
#include "frame/image_frame.hpp"
#include "machine/plane_file.hpp"
#include "connset/connset.hpp"
#include "fillset/fillset.hpp"
#include "heightdata/height_data.hpp"
#include "rootbasin/rootbasin.hpp"
#include "platform/test_support.hpp"

namespace fx {
namespace {

struct Outcome {
  std::string planes;
  std::string text;
  std::optional<std::string> error;
};

// The frame's steps from the backdrop to the last pixel, literal or fast.
template <MapVariant V>
Outcome Draw(V variant, const FrameParametersOf<typename V::Format>& p, int threads) {
  std::FILE* out = std::tmpfile();
  Outcome o;
  {
    Machine machine("test", -1, out);
    try {
      machine.screen.FillBox(0, 0, (p.WX - 1).value(), (p.WY - 1).value(), 15);
      variant.SecondPrecomputation();
      if (threads == 0) {
        DrawPicture(machine, variant, p);
      } else {
        DrawPictureFast(machine, variant, p, threads);
      }
    } catch (const PlatformError& e) {
      o.error = e.what();
    }
    for (const PlaneFileInfo& info : kPlaneFiles) o.planes += PlaneFileBytes(machine.screen, info);
  }
  o.text = testing::ReadBack(out);
  std::fclose(out);
  return o;
}

// A random picture: mostly small, sometimes degenerate, over a window that
// holds both escaping and settled points.
FrameParameters RandomPicture(std::mt19937& rng) {
  std::uniform_int_distribution<int> size(-1, 24);
  std::uniform_real_distribution<float> centre(-1.2f, 1.2f), half(0.0005f, 1.6f);
  FrameParameters p;
  p.WX = size(rng);
  p.WY = size(rng);
  // Now and then a window so wide that the orbits of some of its points, and
  // not of others, leave the single range.
  const float scale = rng() % 12 == 0 ? 3e19f : 1.0f;
  const float cx = centre(rng) * scale, cy = centre(rng) * scale;
  const float hx = half(rng) * scale, hy = half(rng) * scale;
  p.Xmin = cx - hx;
  p.Xmax = cx + hx;
  if (rng() % 8 == 0) std::swap(p.Xmin, p.Xmax);  // a mirrored picture
  p.Ymin = cy - hy;
  p.Ymax = cy + hy;
  const int kind = static_cast<int>(rng() % 10);
  p.N = kind == 0 ? 32767 : kind == 1 ? static_cast<int>(rng() % 3) - 1
                                      : static_cast<int>(rng() % 3000);
  return p;
}

// Random parameters rarely give a map whose orbits settle over much of the
// picture; `settling`, where given, supplies the first two parameters of
// every other round from such maps, so that stopping at a repeat is tried.
// The picture in format F: the same singles, exactly, and N, where the
// machine's counter overflows at 32767, past it.
template <class F>
FrameParametersOf<F> InFormat(const FrameParameters& p) {
  if constexpr (kIsSingle<F>) {
    return p;
  } else {
    const int N = p.N == Int16(32767) ? 40000 : p.N.value();
    return {p.WX, p.WY, p.Xmin, p.Xmax, p.Ymin, p.Ymax, N};
  }
}

// How far a round of a format goes: the MPFR formats' literal loops are
// slow, so their pictures are smaller and their limits lower.
struct Rounds {
  int rounds = 40;
  int largest_side = 24;
  int largest_limit = 3000;
};

template <MapVariant V>
void CompareOnRandomPictures(const char* name, unsigned seed,
                             std::initializer_list<std::array<float, 2>> settling = {}, Rounds r = {}) {
  using F = typename V::Format;
  std::mt19937 rng(seed);
  for (int round = 0; round < r.rounds; ++round) {
    V variant;
    for (const auto& own : variant.Parameters()) {
      *own.value = std::uniform_real_distribution<float>(-1.2f, 1.2f)(rng);
    }
    if (settling.size() > 0 && round % 2 == 0) {
      const std::array<float, 2>& ab = settling.begin()[rng() % settling.size()];
      *variant.Parameters()[0].value = ab[0];
      *variant.Parameters()[1].value = ab[1];
    }
    try {
      variant.FirstPrecomputation();
    } catch (const PlatformError&) {
      continue;
    }
    FrameParameters single = RandomPicture(rng);
    if (single.WX.value() > r.largest_side) single.WX = single.WX.value() % r.largest_side;
    if (single.WY.value() > r.largest_side) single.WY = single.WY.value() % r.largest_side;
    if (single.N.value() > r.largest_limit) single.N = single.N.value() % r.largest_limit;
    const FrameParametersOf<F> p = InFormat<F>(single);
    const int threads = 1 + static_cast<int>(rng() % 6);
    const Outcome literal = Draw(variant, p, 0);
    const Outcome fast = Draw(variant, p, threads);
    SCOPED_TRACE(std::string(name) + " round " + std::to_string(round) + ": " +
                 std::to_string(p.WX.value()) + "x" + std::to_string(p.WY.value()) +
                 " N=" + std::to_string(p.N.value()) + " threads=" + std::to_string(threads));
    EXPECT_EQ(literal.error, fast.error);
    EXPECT_EQ(literal.text, fast.text);
    EXPECT_TRUE(literal.planes == fast.planes) << "the screens differ";
  }
}

TEST(FastFrameTest, MandelbrotPrograms) {
  CompareOnRandomPictures<Connset1>("connset1", 1);
  CompareOnRandomPictures<Connset2>("connset2", 2);
  CompareOnRandomPictures<Connset3>("connset3", 3);
  CompareOnRandomPictures<Connset4>("connset4", 4);
  CompareOnRandomPictures<Connset5>("connset5", 5);
}

// z² + c with c inside the main cardioid or its largest bulbs: filled sets
// with attracting cycles of periods 1, 2 and 3.
constexpr std::initializer_list<std::array<float, 2>> kQuadraticFilled = {
    {0.2f, 0.3f}, {-1.1f, 0.05f}, {-0.12f, 0.75f}};

TEST(FastFrameTest, JuliaPrograms) {
  CompareOnRandomPictures<Fillset1>("fillset1", 21);
  CompareOnRandomPictures<Fillset2>("fillset2", 22);
  CompareOnRandomPictures<Fillset3>("fillset3", 23);
  CompareOnRandomPictures<Fillset4>("fillset4", 24);
  CompareOnRandomPictures<Fillset5>("fillset5", 25);
  CompareOnRandomPictures<Fillset6>("fillset6", 26);
  CompareOnRandomPictures<Fillset7>("fillset7", 27);
  CompareOnRandomPictures<Fillset8>("fillset8", 28, kQuadraticFilled);
  CompareOnRandomPictures<Fillset9>("fillset9", 29);
  CompareOnRandomPictures<Fillset10>("fillset10", 30, kQuadraticFilled);
  CompareOnRandomPictures<Fillset11>("fillset11", 31, kQuadraticFilled);
}

// The height programs' walk: the same screen, text, grid, hpeak and error.
template <class V>
Outcome DrawHeightsWith(const V& variant, const FrameParameters& p, int threads) {
  std::FILE* out = std::tmpfile();
  Outcome o;
  {
    Machine machine("test", -1, out);
    const auto grid = std::make_unique<HeightGrid>();
    try {
      const Real hpeak = threads == 0 ? DrawHeights(machine, variant, p, *grid)
                                      : DrawHeightsFast(machine, variant, p, *grid, threads);
      o.planes += std::to_string(hpeak.bits()) + ";";
    } catch (const PlatformError& e) {
      o.error = e.what();
    }
    for (Int16 r = 0; r < Int16(201); ++r)
      for (Int16 c = 0; c < Int16(201); ++c) o.planes += std::to_string((*grid)(c, r).bits()) + ",";
    for (const PlaneFileInfo& info : kPlaneFiles) o.planes += PlaneFileBytes(machine.screen, info);
  }
  o.text = testing::ReadBack(out);
  std::fclose(out);
  return o;
}

template <class V>
void CompareHeightsOnRandomPictures(V& variant, const char* name, unsigned seed) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 25; ++round) {
    FrameParameters p = RandomPicture(rng);
    if (round % 5 == 0) p.WX = 195 + static_cast<int>(rng() % 10);  // past the grid's edge
    if (p.N.value() > 150 && p.N.value() != 32767) p.N = static_cast<int>(rng() % 150);
    const int threads = 1 + static_cast<int>(rng() % 6);
    const Outcome literal = DrawHeightsWith(variant, p, 0);
    const Outcome fast = DrawHeightsWith(variant, p, threads);
    SCOPED_TRACE(std::string(name) + " round " + std::to_string(round));
    EXPECT_EQ(literal.error, fast.error);
    EXPECT_EQ(literal.text, fast.text);
    EXPECT_TRUE(literal.planes == fast.planes) << "the screens or grids differ";
  }
}

TEST(FastFrameTest, HeightPrograms) {
  Hgtconn conn;
  CompareHeightsOnRandomPictures(conn, "hgtconn", 41);
  Hgtfill fill(Real(-0.75f), Real(0.1f));
  CompareHeightsOnRandomPictures(fill, "hgtfill", 42);
}

TEST(FastFrameTest, NewtonPrograms) {
  CompareOnRandomPictures<Rootbasin1>("rootbasin1", 11);
  CompareOnRandomPictures<Rootbasin2>("rootbasin2", 12);
  CompareOnRandomPictures<Rootbasin3>("rootbasin3", 13);
  CompareOnRandomPictures<Rootbasin4>("rootbasin4", 14);
}

// Every program in double and in extended, the fast frame against the
// literal loop of that format.
template <class F>
void EveryProgramIn(unsigned seed) {
  const Rounds r{.rounds = 12, .largest_side = 16, .largest_limit = 3000};
  CompareOnRandomPictures<Connset1Of<F>>("connset1", seed + 1, {}, r);
  CompareOnRandomPictures<Connset2Of<F>>("connset2", seed + 2, {}, r);
  CompareOnRandomPictures<Connset3Of<F>>("connset3", seed + 3, {}, r);
  CompareOnRandomPictures<Connset4Of<F>>("connset4", seed + 4, {}, r);
  CompareOnRandomPictures<Connset5Of<F>>("connset5", seed + 5, {}, r);
  CompareOnRandomPictures<Fillset1Of<F>>("fillset1", seed + 21, {}, r);
  CompareOnRandomPictures<Fillset2Of<F>>("fillset2", seed + 22, {}, r);
  CompareOnRandomPictures<Fillset3Of<F>>("fillset3", seed + 23, {}, r);
  CompareOnRandomPictures<Fillset4Of<F>>("fillset4", seed + 24, {}, r);
  CompareOnRandomPictures<Fillset5Of<F>>("fillset5", seed + 25, {}, r);
  CompareOnRandomPictures<Fillset6Of<F>>("fillset6", seed + 26, {}, r);
  CompareOnRandomPictures<Fillset7Of<F>>("fillset7", seed + 27, {}, r);
  CompareOnRandomPictures<Fillset8Of<F>>("fillset8", seed + 28, kQuadraticFilled, r);
  CompareOnRandomPictures<Fillset9Of<F>>("fillset9", seed + 29, {}, r);
  CompareOnRandomPictures<Fillset10Of<F>>("fillset10", seed + 30, kQuadraticFilled, r);
  CompareOnRandomPictures<Fillset11Of<F>>("fillset11", seed + 31, kQuadraticFilled, r);
  CompareOnRandomPictures<Rootbasin1Of<F>>("rootbasin1", seed + 11, {}, r);
  CompareOnRandomPictures<Rootbasin2Of<F>>("rootbasin2", seed + 12, {}, r);
  CompareOnRandomPictures<Rootbasin3Of<F>>("rootbasin3", seed + 13, {}, r);
  CompareOnRandomPictures<Rootbasin4Of<F>>("rootbasin4", seed + 14, {}, r);
}

TEST(FormatFrameTest, EveryProgramInDouble) { EveryProgramIn<DoubleFormat>(100); }
TEST(FormatFrameTest, EveryProgramInExtended) { EveryProgramIn<ExtendedFormat>(200); }

// At 64, 128 and 256 bits: the z² + c programs, the sine map and a Newton rule.
TEST(FormatFrameTest, QuadraticSineAndNewtonInBits) {
  const Rounds r{.rounds = 5, .largest_side = 9, .largest_limit = 400};
  for (const int bits : {64, 128, 256}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    SetBitsPrecision(bits);
    CompareOnRandomPictures<Connset2Of<BitsFormat>>("connset2", 302, {}, r);
    CompareOnRandomPictures<Connset4Of<BitsFormat>>("connset4", 304, {}, r);
    CompareOnRandomPictures<Connset5Of<BitsFormat>>("connset5", 305, {}, r);
    CompareOnRandomPictures<Fillset10Of<BitsFormat>>("fillset10", 330, kQuadraticFilled, r);
    CompareOnRandomPictures<Fillset11Of<BitsFormat>>("fillset11", 331, kQuadraticFilled, r);
    CompareOnRandomPictures<Fillset6Of<BitsFormat>>("fillset6", 326, {}, r);
    CompareOnRandomPictures<Rootbasin2Of<BitsFormat>>("rootbasin2", 312, {}, r);
  }
}

}  // namespace
}  // namespace fx
