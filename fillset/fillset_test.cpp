/*
 * Checks the Julia variants in single precision by asking for the counts of chosen start points.
 * Make prepares a variant, Count turns it into a plain function, and tables of cases or programs
 * feed those functions to shared loops. The first tests use orbits that can be followed by hand,
 * together with limits, strict comparisons and overflow errors. The last test runs nine of the
 * maps over a grid against an independent complex iteration in long double, which must agree at
 * every point.
 */
#include "fillset/fillset.hpp"
#include "platform/test_support.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fx {
namespace {

// Omitted members are zero, so {} means c = 0 with P = 0, and a two-number list leaves P at 0.
struct Params {
  float A = 0, B = 0, P = 0;
};

// A variant as the frame leaves it after the prompts and the precomputation.
template <class V>
V Make(Params p) {
  // A and B must be set before FirstPrecomputation, because the rational maps derive S, D and T
  // from them; called earlier, it would work on zeros.
  V v;
  v.A = p.A;
  v.B = p.B;
  // Only the cubic variants have a P; for the others this assignment is not compiled at all.
  if constexpr (requires { v.P; }) v.P = p.P;
  v.FirstPrecomputation();
  return v;
}

// Each call builds a new variant, so no case can see state left by another. As an ordinary
// function, each instance has an address that fits CountFn and can stand in a table.
template <class V>
int Count(Params p, Real x0, Real y0, int N) {
  return Make<V>(p).PointCount(x0, y0, N).value();
}

using CountFn = int (*)(Params, Real, Real, int);

struct Case {
  const char* what;
  CountFn count;
  Params p;
  Real x0, y0;
  int N;
  int expected;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT_EQ does not end the test, so one wrong case still lets the rest run; the label tells
    // which one failed.
    EXPECT_EQ(c.count(c.p, c.x0, c.y0, c.N), c.expected) << c.what;
  }
}

struct Program {
  const char* name;
  CountFn count;
  int escape_count;  // the count of a point that stops at once by escaping
};

// These are the variants that escape from radius 3. Fillset2 has a different radius, and fillset1,
// fillset6 and fillset9 have no escape disc, so they don't belong in this list.
const std::vector<Program> kPolynomialPrograms = {
    {"fillset3", &Count<Fillset3>, 1}, {"fillset4", &Count<Fillset4>, 1},
    {"fillset5", &Count<Fillset5>, 1}, {"fillset7", &Count<Fillset7>, 1},
    {"fillset8", &Count<Fillset8>, 1}, {"fillset10", &Count<Fillset10>, 1},
    {"fillset11", &Count<Fillset11>, 7},
};

TEST(PolynomialJulia, EscapeRadiusAndIterationLimitInEveryProgram) {
  const Params c{0.25f, -0.5f, 0.75f};
  for (const Program& p : kPolynomialPrograms) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.count(c, 5, 0, 10), p.escape_count) << "outside radius 3";
    // Both coordinates are below 3 in size, but 2.5² + 2.5² = 12.5 exceeds 9, so a test of each
    // axis alone would miss this point.
    EXPECT_EQ(p.count(c, -2.5f, 2.5f, 10), p.escape_count) << "outside radius 3";
    EXPECT_EQ(p.count(c, 5, 0, 0), 0) << "N = 0 iterates nothing";
    EXPECT_EQ(p.count(c, 5, 0, -3), 0) << "N < 0 iterates nothing";
    // With N = 1 only the start point is tested, so the result does not depend on where the map
    // would send 3.
    EXPECT_EQ(p.count({}, 3, 0, 1), 0) << "on the circle: the test is strict";
    // 9 + 10⁻⁸ rounds to 9 in single precision; the test sees the unrounded sum.
    EXPECT_EQ(p.count({}, 3, Real::FromBits(0x38D1B717) /* 1e-4 */, 1), p.escape_count);
  }
}

TEST(PolynomialJulia, SinglePoints) {
  const Real kX3 = Real::FromBits(0x3E26E979), kY3 = Real::FromBits(0x3F076C8B);  // 0.163, 0.529
  const Real kX4 = Real::FromBits(0x3E22D0E5), kY4 = Real::FromBits(0x3F0CCCCD);  // 0.159, 0.55
  // Most orbits here can be followed by hand. For fillset7 with c = i, 2 goes to i·2·(1 − 2) = −2i
  // and then to 2 + 4i, whose squared size 20 exceeds 9 at the third test, giving 3. Several
  // points that must miss an arrival use N = 1, so that a later iterate cannot stop the orbit for
  // another reason.
  RunCases({
      {"fillset10 c=0: 3 goes to 9", &Count<Fillset10>, {}, 3, 0, 2, 2},
      {"fillset10 c=0: inside the unit circle", &Count<Fillset10>, {}, 0.6f, -0.79f, 500, 0},
      {"fillset10 c=0: inside the unit circle", &Count<Fillset10>, {}, -0.5f, 0.5f, 500, 0},
      {"fillset10 c=1: 0, 1, 2, 5", &Count<Fillset10>, {1, 0}, 0, 0, 50, 4},
      {"fillset10 c=2i: 0, 2i, -4+2i", &Count<Fillset10>, {0, 2}, 0, 0, 50, 3},
      {"fillset11 c=1: escapes at 4, counted 7", &Count<Fillset11>, {1, 0}, 0, 0, 50, 7},
      {"fillset11 c=0: stays", &Count<Fillset11>, {}, 0.5f, 0.5f, 50, 0},
      {"fillset8 c=-1: 0 goes to -1", &Count<Fillset8>, {-1, 0}, 0, 0, 2, 2},
      {"fillset8 c=-1: 0, N too small", &Count<Fillset8>, {-1, 0}, 0, 0, 1, 0},
      {"fillset8 c=-1: -1 at once", &Count<Fillset8>, {-1, 0}, -1, 0, 5, 1},
      {"fillset8: within 1e-5 of -1", &Count<Fillset8>, {0.3f, 0.2f}, -0.999995f, 0, 1, 1},
      {"fillset8: 2e-5 from -1", &Count<Fillset8>, {0.3f, 0.2f}, -0.99998f, 0, 1, 0},
      {"fillset5 c=0: 1+i to -8i", &Count<Fillset5>, {}, 1, 1, 5, 2},
      {"fillset5 c=0: 1.2i to -2.986 to 709", &Count<Fillset5>, {}, 0, 1.2f, 5, 3},
      {"fillset5 c=0: inside the unit circle goes to 0", &Count<Fillset5>, {}, 0.5f, -0.5f, 100, 0},
      {"fillset3 at 0.163+0.529i", &Count<Fillset3>, {0.3f, -0.2f, 1.5f}, kX3, kY3, 5, 1},
      {"fillset3 at 0.163-0.529i", &Count<Fillset3>, {-2, 5, -1}, kX3, -kY3.value(), 5, 1},
      {"fillset3 7e-4 from 0.163+0.529i", &Count<Fillset3>, {-2, 5, -1}, 0.1637f, kY3, 5, 1},
      {"fillset3 11e-4 from 0.163-0.529i", &Count<Fillset3>, {-2, 5, -1}, 0.1641f, -kY3.value(), 1, 0},
      {"fillset3 P=1: 2 is fixed", &Count<Fillset3>, {0, 0, 1}, 2, 0, 100, 0},
      {"fillset3 P=0: 2 goes to 8", &Count<Fillset3>, {0, 0, 0}, 2, 0, 100, 2},
      {"fillset3 P=1: 2i goes to -14i", &Count<Fillset3>, {0, 0, 1}, 0, 2, 100, 2},
      {"fillset3 P=-1: 2i, -2i cycle", &Count<Fillset3>, {0, 0, -1}, 0, 2, 100, 0},
      {"fillset4 at 0.159+0.55i", &Count<Fillset4>, {0.3f, -0.2f, 1.5f}, kX4, kY4, 5, 1},
      {"fillset4 no arrival at 0.159-0.55i", &Count<Fillset4>, {0.3f, -0.2f, 1.5f}, kX4, -kY4.value(), 1, 0},
      {"fillset4 no arrival at fillset3's point", &Count<Fillset4>, {0.3f, -0.2f, 1.5f}, kX3, kY3, 1, 0},
      {"fillset4 P=1: 2 is fixed", &Count<Fillset4>, {0, 0, 1}, 2, 0, 100, 0},
      {"fillset7 c=0: inside radius 3 goes to 0", &Count<Fillset7>, {}, 2.9f, 0.5f, 100, 0},
      {"fillset7 c=0: 0 stays", &Count<Fillset7>, {}, 0, 0, 100, 0},
      {"fillset7 c=2: 2 goes to -4", &Count<Fillset7>, {2, 0}, 2, 0, 100, 2},
      {"fillset7 c=2: 1/2 is fixed", &Count<Fillset7>, {2, 0}, 0.5f, 0, 100, 0},
      {"fillset7 c=i: 2, -2i, 2+4i", &Count<Fillset7>, {0, 1}, 2, 0, 100, 3},
  });
}

TEST(RationalAndTranscendentalJulia, SinglePoints) {
  const Real kXa = Real::FromBits(0x3F5B645A), kYa = Real::FromBits(0x3F03D70A);  // 0.857, 0.515
  // With c = 0 the rational map is plain squaring: from (1+i)/2 the sizes are 2^-0.5, 2^-1, 2^-2,
  // 2^-4, 2^-8, 2^-16 and 2^-32. The sixth, about 1.5·10⁻⁵, is still outside 10⁻⁵, so the count is
  // 7. A zero denominator must give 0 and not an error. In fillset9, x = −1000 keeps the real-part
  // test quiet, so that only the imaginary one can fire.
  RunCases({
      {"fillset1 at 0.857-0.515i", &Count<Fillset1>, {0.4f, -0.3f}, kXa, -kYa.value(), 5, 1},
      {"fillset1 at 0.857-0.515i", &Count<Fillset1>, {-3, 7}, kXa, -kYa.value(), 5, 1},
      {"fillset1 7e-4 from 0.857-0.515i", &Count<Fillset1>, {-3, 7}, 0.8577f, -kYa.value(), 5, 1},
      {"fillset1 c=1: DEN = 0 at -1", &Count<Fillset1>, {1, 0}, -1, 0, 10, 0},
      {"fillset1: 0 is fixed", &Count<Fillset1>, {0.4f, -0.3f}, 0, 0, 200, 0},
      {"fillset1 N=0", &Count<Fillset1>, {0.4f, -0.3f}, kXa, -kYa.value(), 0, 0},
      {"fillset2: 0 at once", &Count<Fillset2>, {0.4f, -0.3f}, 0, 0, 5, 1},
      {"fillset2 c=0: 1+3i on the circle", &Count<Fillset2>, {}, 1, 3, 1, 0},
      {"fillset2 c=0: 1+3i goes to -8+6i", &Count<Fillset2>, {}, 1, 3, 2, 2},
      {"fillset2 c=0: (1+i)/2 arrives at 0", &Count<Fillset2>, {}, 0.5f, 0.5f, 50, 7},
      {"fillset2 c=0: 2 escapes", &Count<Fillset2>, {}, 2, 0, 50, 2},
      {"fillset2 c=1: DEN = 0 at -1", &Count<Fillset2>, {1, 0}, -1, 0, 10, 0},
      {"fillset2 N<0", &Count<Fillset2>, {}, 0, 0, -1, 0},
      {"fillset6 c=0: |y| = 70 goes to 0", &Count<Fillset6>, {}, 5, 70, 100, 0},
      {"fillset6 c=0: |y| = 70 goes to 0", &Count<Fillset6>, {}, -5, -70, 100, 0},
      {"fillset6 c=0: |y| > 70 at once", &Count<Fillset6>, {}, 0, 70.01f, 100, 1},
      {"fillset6: |y| > 70 at once", &Count<Fillset6>, {2, -3}, 1e6f, -71, 100, 1},
      {"fillset6 c=0: large x goes to 0", &Count<Fillset6>, {}, 1e6f, 3, 100, 0},
      {"fillset6 c=1: 5i goes to 74.2i", &Count<Fillset6>, {1, 0}, 0, 5, 100, 2},
      {"fillset6 c=i: pi/2+5i goes to 74.2i", &Count<Fillset6>, {0, 1}, 1.5707964f, 5, 100, 2},
      {"fillset6 c=1: real axis stays real", &Count<Fillset6>, {1, 0}, 2, 0, 100, 0},
      {"fillset9 B=0: nothing fires", &Count<Fillset9>, {3, 0}, 100, 1e10f, 100, 0},
      {"fillset9 A=0: B*x > 70", &Count<Fillset9>, {0, 1}, 71, 0, 100, 1},
      {"fillset9 A=0: B*x = 70", &Count<Fillset9>, {0, 1}, 70, 0, 100, 0},
      {"fillset9 A=0: B*x > 70, B < 0", &Count<Fillset9>, {0, -1}, -71, 0, 100, 1},
      {"fillset9 A=0: |B*y| > 1e9 alone", &Count<Fillset9>, {0, 1}, -1000, 2e9f, 100, 1},
      {"fillset9 A=0: |B*y| = 1e9", &Count<Fillset9>, {0, 1}, 0, 1e9f, 100, 0},
      {"fillset9 A=0: large negative B*x", &Count<Fillset9>, {0, 1}, -1000, 0, 100, 0},
      {"fillset9 e^z: 0, 1, e, 15.2, 3.8e6", &Count<Fillset9>, {1, 1}, 0, 0, 100, 5},
      {"fillset9 N=0", &Count<Fillset9>, {0, 1}, 71, 0, 0, 0},
  });
}

// For c = 3 − 2i, |c|² = 13 and c² = 5 − 12i. The negative B also checks the sign of T, and the
// small whole numbers allow exact comparison.
TEST(RationalAndTranscendentalJulia, PrecomputationIsSquareOfC) {
  Fillset2 v = Make<Fillset2>({3, -2});
  EXPECT_EQ(v.S.value(), 13.0f);
  EXPECT_EQ(v.D.value(), 5.0f);
  EXPECT_EQ(v.T.value(), -12.0f);
}

TEST(JuliaFailures, Fillset1OrbitToInfinityOverflows) {
  // c = 0: 2 squares to 2^64 in six steps; the seventh square leaves the range.
  EXPECT_EQ(Count<Fillset1>({}, 2, 0, 6), 0);
  EXPECT_EQ(testing::ErrorKindOf([] { Count<Fillset1>({}, 2, 0, 7); }), ErrorKind::Overflow);
  // Far out this map behaves like z/c̄. Here |c| is about 0.56, so each step multiplies |z| by
  // about 1.79, and 1000 steps are ample to leave the single range.
  EXPECT_EQ(testing::ErrorKindOf([] { Count<Fillset1>({0.25f, 0.5f}, -1.5f, 2, 1000); }), ErrorKind::Overflow);
}

// The counter steps once past the limit before the loop ends: 32766 leaves it at 32767, the
// largest 16-bit value, while 32767 needs one more. The start point 0 with c = 0 stays at 0, so
// the whole limit is used.
TEST(JuliaFailures, IterationCounterOverflowsAtTheLargestLimit) {
  EXPECT_EQ(Count<Fillset10>({}, 0, 0, 32766), 0);
  EXPECT_EQ(testing::ErrorKindOf([] { Count<Fillset10>({}, 0, 0, 32767); }), ErrorKind::Overflow);
  EXPECT_EQ(testing::ErrorKindOf([] { Count<Fillset6>({}, 0, 0, 32767); }), ErrorKind::Overflow);
  // A point that stops does not reach the increment that overflows.
  EXPECT_EQ(Count<Fillset10>({}, 5, 0, 32767), 1);
}

TEST(PolynomialJulia, Fillset11GivesOnlyColoursZeroAndSeven) {
  const Fillset11 v = Make<Fillset11>({-0.12f, 0.75f});
  std::set<int> colours;
  for (int i = 0; i <= 60; ++i) {
    for (int j = 0; j <= 60; ++j) {
      // The step 1/16 is exact in binary; x runs from −2 to 1.75 and y from −1.9 to 1.85.
      const Real x0 = -2 + j * Ext(0.0625L), y0 = -1.9L + i * Ext(0.0625L);
      colours.insert(ColourOfCount(v.PointCount(x0, y0, 100)).value());
    }
  }
  // Equality of the sets demands both colours, so the grid must hold escaping and staying points;
  // a picture of one colour fails too.
  EXPECT_EQ(colours, (std::set<int>{0, 7}));
}

// Each program's iteration, compared on a grid with the complex map it stands
// for, iterated in long double with the same stopping tests.
using C = std::complex<long double>;

struct Reference {
  const char* name;
  std::function<int(Real, Real, int)> count;
  std::function<C(C)> f;
  std::function<bool(C)> stops;
};

// The stopping test comes before the map and k starts at 1, matching the programs' counts. The
// value computed in the last round is never tested, so an orbit that would stop at iteration N + 1
// gives 0.
int ReferenceCount(const Reference& r, Real x0, Real y0, int N) {
  C z(x0.value(), y0.value());
  for (int k = 1; k <= N; ++k) {
    if (r.stops(z)) return k;
    z = r.f(z);
  }
  return 0;
}

template <class V>
std::function<int(Real, Real, int)> Counter(Params p) {
  // The closure owns its prepared variant, so the precomputation is done once for the whole grid
  // and not for every point.
  return [v = Make<V>(p)](Real x0, Real y0, int N) { return v.PointCount(x0, y0, N).value(); };
}

TEST(JuliaMaps, IterationIsTheComplexMap) {
  // Both helpers compare squared sizes: escapes(9) means radius 3, and a d2 of 1e-6 means distance
  // 10⁻³. The inner lambdas copy their values because the helper's parameters are gone once it
  // returns.
  const auto escapes = [](long double r2) { return [r2](C z) { return std::norm(z) > r2; }; };
  const auto near = [](C a, long double d2) { return [a, d2](C z) { return std::norm(z - a) < d2; }; };
  const C c3 = C(0.163L, 0.529L), c4 = C(0.159L, 0.55L), c8 = C(-1, 0);
  const C c(0.25L, -0.5L), q(-0.4L, 0.6L);
  const long double P = 0.3L;
  // Parameters are written twice, as singles for the program and in long double for the reference,
  // and must be changed together. Values such as −0.4 and 0.3 differ slightly between the two,
  // which the short orbits have to tolerate. Fillset11 could not be compared this way, since it
  // gives 7 where ReferenceCount gives the iteration.
  const std::vector<Reference> refs = {
      {"fillset10", Counter<Fillset10>({-0.4f, 0.6f}), [&](C z) { return z * z + q; }, escapes(9)},
      {"fillset8", Counter<Fillset8>({-0.4f, 0.6f}), [&](C z) { return z * z + q; },
       [&](C z) { return near(c8, 1e-10L)(z) || escapes(9)(z); }},
      {"fillset5", Counter<Fillset5>({0.25f, -0.5f}),
       [&](C z) { return z * z * z * z * z * z + c; }, escapes(9)},
      {"fillset3", Counter<Fillset3>({0.25f, -0.5f, 0.3f}),
       [&](C z) { return z * z * z - 3 * P * z + c; },
       [&](C z) { return escapes(9)(z) || near(c3, 1e-6L)(z) || near(std::conj(c3), 1e-6L)(z); }},
      {"fillset4", Counter<Fillset4>({0.25f, -0.5f, 0.3f}),
       [&](C z) { return z * z * z - 3 * P * z + c; },
       [&](C z) { return escapes(9)(z) || near(c4, 1e-6L)(z); }},
      {"fillset7", Counter<Fillset7>({2.5f, 0.75f}),
       [&](C z) { return C(2.5L, 0.75L) * z * (1.0L - z); }, escapes(9)},
      {"fillset2", Counter<Fillset2>({0.25f, -0.5f}),
       [&](C z) { return z * (z + c) / (1.0L + std::conj(c) * z); },
       [&](C z) { return std::norm(z) < 1e-10L || std::norm(z) > 10; }},
      {"fillset6", Counter<Fillset6>({1, 0.25f}),
       [&](C z) { return C(1, 0.25L) * std::sin(z); },
       [](C z) { return std::abs(z.imag()) > 70; }},
      {"fillset9", Counter<Fillset9>({1.5f, 1.25f}),
       [](C z) { return 1.5L * std::exp(1.25L * z); },
       [](C z) { return 1.25L * z.real() > 70 || std::abs(1.25L * z.imag()) > 1e9L; }},
  };
  for (const Reference& r : refs) {
    int points = 0, agree = 0, stopped = 0;
    for (int i = 0; i < 25; ++i) {
      for (int j = 0; j < 25; ++j) {
        // The grid reaches from −1.9 to 1.82 in x and from −1.85 to 1.87 in y. Its largest squared
        // size is about 7.1, so no start point is already outside radius 3.
        const Real x0 = -1.9L + j * Ext(0.155L), y0 = -1.85L + i * Ext(0.155L);
        const int expected = ReferenceCount(r, x0, y0, 6);
        ++points;
        if (r.count(x0, y0, 6) == expected) ++agree;
        // A count above 1 means that the map was applied at least once before the stop; without
        // such points, agreement would say little about the map itself.
        if (expected > 1) ++stopped;
      }
    }
    EXPECT_EQ(agree, points) << r.name;
    EXPECT_GT(stopped, 0) << r.name << ": the grid shows no orbit that moves and stops";
  }
}

}  // namespace
}  // namespace fx
