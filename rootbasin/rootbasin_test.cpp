#include "rootbasin/rootbasin.hpp"
#include "platform/test_support.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fx {
namespace {

using Complex = std::complex<long double>;

// A variant as the frame prepares it: the tolerance set before any pixel.
template <class V>
int CountOf(Real x0, Real y0, Int16 N) {
  V v;
  v.SecondPrecomputation();
  return v.PointCount(x0, y0, N).value();
}

struct Program {
  const char* name;
  std::function<int(Real, Real, Int16)> count;
};
const Program kRootbasin1{"rootbasin1", CountOf<Rootbasin1>};
const Program kRootbasin2{"rootbasin2", CountOf<Rootbasin2>};
const Program kRootbasin3{"rootbasin3", CountOf<Rootbasin3>};
const Program kRootbasin4{"rootbasin4", CountOf<Rootbasin4>};
const Program kAll[] = {kRootbasin1, kRootbasin2, kRootbasin3, kRootbasin4};

const Real kRootIm = Real::FromBits(0x3F5DB424);  // 0.86603, as the programs test it
const Real kMinusRootIm = Real::FromBits(0xBF5DB424);

struct PointCase {
  const Program& program;
  Real x0, y0;
  int N;
  int count;
  const char* why;
};

TEST(RootbasinTest, SinglePoints) {
  const PointCase cases[] = {
      {kRootbasin1, 0, 0, 100, 0, "zero denominator at the start"},
      {kRootbasin2, 0, 0, 100, 0, "zero denominator at the start"},
      {kRootbasin4, 0, 0, 100, 0, "zero denominator at the start"},
      {kRootbasin1, 0.05f, 0, 100, 0, "4|z0|^6 below the tolerance"},
      {kRootbasin3, 0.4082483f, 0, 100, 0, "next to a zero of 6z^2 - 1"},
      {kRootbasin1, 1, 0, 100, 2, "root 1, odd iteration"},
      {kRootbasin1, -1, 0, 100, 4, "root -1"},
      {kRootbasin1, 0, 1, 100, 6, "root i"},
      {kRootbasin1, 0, -1, 100, 8, "root -i"},
      {kRootbasin2, 1, 0, 100, 2, "root 1, k rem 4 = 1"},
      {kRootbasin2, -0.5f, kRootIm, 100, 6, "upper complex root"},
      {kRootbasin2, -0.5f, kMinusRootIm, 100, 10, "lower complex root"},
      {kRootbasin3, 1, 0, 100, 1, "root 1: the step stays put"},
      {kRootbasin3, -0.5f, 0.5f, 100, 1, "root (-1 + i)/2"},
      {kRootbasin3, -0.5f, -0.5f, 100, 1, "root (-1 - i)/2"},
      {kRootbasin4, 1, 0, 100, 7, "root 1"},
      {kRootbasin4, -0.5f, kRootIm, 100, 0, "a complex root is never tested"},
      {kRootbasin4, -0.5f, kRootIm, 32766, 0, "the largest limit that runs out normally"},
      {kRootbasin1, 1, 0, 0, 0, "N < 1 runs no iteration"},
      {kRootbasin2, 1, 0, -3, 0, "N < 1 runs no iteration"},
      {kRootbasin3, 1, 0, 0, 0, "N < 1 runs no iteration"},
      {kRootbasin4, 1, 0, -32768, 0, "N < 1 runs no iteration"},
  };
  for (const PointCase& c : cases) {
    EXPECT_EQ(c.program.count(c.x0, c.y0, c.N), c.count)
        << c.program.name << " at " << c.x0.value() << " + " << c.y0.value() << "i, N = " << c.N
        << ": " << c.why;
  }
}

TEST(RootbasinTest, TheIterationCounterOverflowsAtTheLargestLimit) {
  // The complex roots of z³ − 1 are never tested in rootbasin4, so all 32767
  // iterations run and the counter's last increase leaves the 16-bit range.
  EXPECT_EQ(testing::ErrorKindOf([] { CountOf<Rootbasin4>(-0.5f, kRootIm, 32767); }), ErrorKind::Overflow);
  // A point that arrives is not affected.
  EXPECT_EQ(CountOf<Rootbasin4>(1, 0, 32767), 7);
}

TEST(RootbasinTest, AnEnormousStartLeavesTheSingleRange) {
  for (const Program& p : kAll) {
    EXPECT_EQ(testing::ErrorKindOf([&] { p.count(1e10f, 0, 10); }), ErrorKind::Overflow) << p.name;
  }
}

// The colours each picture can show, seen over a grid of starting points.
std::set<int> ColoursOverGrid(const Program& p, Int16 N) {
  std::set<int> colours;
  for (int i = 0; i <= 120; ++i) {
    for (int j = 0; j <= 160; ++j) {
      const Real x0 = -2 + j * 0.025f, y0 = -1.5f + i * 0.025f;
      colours.insert(ColourOfCount(p.count(x0, y0, N)).value());
    }
  }
  return colours;
}

std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int c = from; c <= to; ++c) s.insert(c);
  return s;
}

TEST(RootbasinTest, ColoursEachPictureProduces) {
  EXPECT_EQ(ColoursOverGrid(kRootbasin1, 50), Range(0, 8));
  EXPECT_EQ(ColoursOverGrid(kRootbasin2, 50), Range(0, 12));
  EXPECT_EQ(ColoursOverGrid(kRootbasin3, 50), Range(0, 14));
  EXPECT_EQ(ColoursOverGrid(kRootbasin4, 50), (std::set<int>{0, 7}));
}

// Newton's method in plain complex arithmetic, with the same guard and tests:
// away from the basin boundaries, where the last bits decide, the programs
// must agree with it point for point.
struct Reference {
  std::function<Complex(Complex)> step;
  std::function<long double(Complex)> denominator;  // the guard's quantity
  std::vector<Complex> roots;                       // in test order; empty: step length
  std::function<int(int root, int k)> count;
};

int ReferenceCount(const Reference& r, Complex z, int N) {
  const long double eps = Real::FromBits(0x358637BD).value();
  for (int k = 1; k <= N; ++k) {
    if (r.denominator(z) < eps) return 0;
    const Complex next = r.step(z);
    if (r.roots.empty()) {
      if (std::norm(next - z) < eps) return k;
    } else {
      for (size_t i = 0; i < r.roots.size(); ++i)
        if (std::norm(next - r.roots[i]) < eps) return r.count(int(i), k);
    }
    z = next;
  }
  return 0;
}

TEST(RootbasinTest, AgreesWithNewtonsMethodInComplexArithmetic) {
  const long double im = kRootIm.value();
  const auto cubic_step = [](Complex z) { return (2.0L * z * z * z + 1.0L) / (3.0L * z * z); };
  const auto cubic_den = [](Complex z) { return 9 * std::norm(z) * std::norm(z); };
  const std::pair<const Program&, Reference> programs[] = {
      {kRootbasin1,
       {[](Complex z) { return (3.0L * z * z * z * z + 1.0L) / (4.0L * z * z * z); },
        [](Complex z) { return 4 * std::norm(z) * std::norm(z) * std::norm(z); },
        {1.0L, -1.0L, Complex(0, 1), Complex(0, -1)},
        [](int root, int k) { return k % 2 + 1 + 2 * root; }}},
      {kRootbasin2,
       {cubic_step, cubic_den, {1.0L, Complex(-0.5L, im), Complex(-0.5L, -im)},
        [](int root, int k) { return k % 4 + 1 + 4 * root; }}},
      {kRootbasin3,
       {[](Complex z) { return (4.0L * z * z * z + 1.0L) / (6.0L * z * z - 1.0L); },
        [](Complex z) { return std::norm(6.0L * z * z - 1.0L); },
        {},
        nullptr}},
      {kRootbasin4, {cubic_step, cubic_den, {1.0L}, [](int, int) { return 7; }}},
  };
  for (const auto& [program, reference] : programs) {
    int points = 0, differ = 0;
    for (int i = 0; i <= 100; ++i) {
      for (int j = 0; j <= 100; ++j) {
        const Real x0 = -1.6f + j * 0.032f, y0 = -1.6f + i * 0.032f;
        ++points;
        if (program.count(x0, y0, 40) != ReferenceCount(reference, Complex(x0.value(), y0.value()), 40))
          ++differ;
      }
    }
    EXPECT_LE(differ, points / 100) << program.name << ": " << differ << " of " << points;
  }
}

}  // namespace
}  // namespace fx
