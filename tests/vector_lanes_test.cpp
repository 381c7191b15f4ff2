// The z² + c rows in vector lanes against the literal loop, point by point,
// on every lane width this machine has (the narrower ones forced through
// FX_LANES, the scalar path too): random rows over deep zooms and tiny
// imaginary parts, and values made to hit each guard, where the guard must
// also be seen to fire: its point handed back, or its iteration taken the
// rule's own way.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "machine/break_key.hpp"
#include "frame/image_frame.hpp"
#include "orbit/lane_width.hpp"
#include "orbit/quadratic_lanes.hpp"
#include "connset/connset.hpp"
#include "fillset/fillset.hpp"

namespace fx {
namespace {

// FX_LANES set for the life of the object.
class ForcedWidth {
 public:
  explicit ForcedWidth(LaneWidth w) { setenv("FX_LANES", LaneWidthName(w), 1); }
  ~ForcedWidth() { unsetenv("FX_LANES"); }
  ForcedWidth(const ForcedWidth&) = delete;
  ForcedWidth& operator=(const ForcedWidth&) = delete;
};

std::vector<LaneWidth> WidthsOfThisMachine() {
  std::vector<LaneWidth> widths;
  for (LaneWidth w : {LaneWidth::kScalar, LaneWidth::kAvx2, LaneWidth::kAvx512}) {
    if (w <= MachineLaneWidth()) widths.push_back(w);
  }
  return widths;
}

// A row's counts, or nullopt when some point of it raises an error: then the
// row must be left to the pixel loop, which meets the error in its place.
using RowCounts = std::optional<std::vector<int>>;

template <class V>
RowCounts LiteralRow(const V& v, const std::vector<Real>& x0s, Real y0, Int16 N) {
  std::vector<int> counts;
  try {
    for (Real x0 : x0s) counts.push_back(v.PointCount(x0, y0, N).value());
  } catch (const PlatformError&) {
    return std::nullopt;
  }
  return counts;
}

template <class V>
RowCounts LaneRow(const V& v, const std::vector<Real>& x0s, Real y0, Int16 N) {
  std::vector<Int16> counts(x0s.size());
  if (!v.RowCountsFast(x0s, y0, N, counts)) return std::nullopt;
  std::vector<int> out;
  for (Int16 c : counts) out.push_back(c.value());
  return out;
}

Fillset10 MakeJulia10(float a, float b) {
  Fillset10 v;
  v.A = a;
  v.B = b;
  return v;
}
Fillset11 Julia11(float a, float b) {
  Fillset11 v;
  v.A = a;
  v.B = b;
  return v;
}

// Each picture's row, literal and in lanes; false when they differ. The
// lanes run the row twice: the second time they take its points in another
// order, longest first by what the first run found.
template <class V>
void ExpectSameRow(const V& v, const std::vector<Real>& x0s, Real y0, Int16 N, const std::string& what) {
  const RowCounts literal = LiteralRow(v, x0s, y0, N);
  for (const char* run : {" (first run)", " (again, longest first)"}) {
    const RowCounts lanes = LaneRow(v, x0s, y0, N);
    ASSERT_EQ(literal.has_value(), lanes.has_value()) << what << run << ": one of them raised";
    if (literal) {
      EXPECT_EQ(*literal, *lanes) << what << run;
    }
  }
}

std::string Describe(LaneWidth w, const char* rule, float y0, int N) {
  return std::string(LaneWidthName(w)) + " " + rule + " y0=" + std::to_string(y0) + " N=" + std::to_string(N);
}

TEST(VectorLanesTest, ChoosesNoWiderThanTheMachine) {
  {
    ForcedWidth scalar(LaneWidth::kScalar);
    EXPECT_EQ(ChosenLaneWidth(), LaneWidth::kScalar);
  }
  setenv("FX_LANES", "avx512", 1);
  EXPECT_EQ(ChosenLaneWidth(), MachineLaneWidth());  // never wider than the processor
  setenv("FX_LANES", "fastest", 1);
  EXPECT_EQ(ChosenLaneWidth(), MachineLaneWidth());
  unsetenv("FX_LANES");
  EXPECT_EQ(ChosenLaneWidth(), MachineLaneWidth());
}

TEST(VectorLanesTest, RandomRowsMatchTheLiteralLoop) {
  std::mt19937 rng(15);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (LaneWidth w : WidthsOfThisMachine()) {
    ForcedWidth forced(w);
    for (int round = 0; round < 60; ++round) {
      // Views from the whole set to deep zooms near its edge, rows on and
      // next to the real axis, and now and then one past the single range.
      const int kind = round % 6;
      const float scale = kind == 0 ? 2.0f : kind == 1 ? 1e-3f : kind == 2 ? 1e-6f : 0.3f;
      const float cx = kind <= 2 ? -0.7453f : unit(rng), cy = kind <= 2 ? 0.1127f : unit(rng);
      const int columns = 1 + static_cast<int>(rng() % 90);
      std::vector<Real> x0s;
      for (int j = 0; j < columns; ++j) x0s.push_back(Real(cx + scale * unit(rng)));
      if (kind == 5) x0s[rng() % x0s.size()] = Real(3e19f);
      const float y0 = kind == 3 ? 0.0f : kind == 4 ? std::ldexp(unit(rng), -30) : cy + scale * unit(rng);
      const int N = round % 10 == 9 ? 32767 : 1 + static_cast<int>(rng() % 3000);
      const float a = unit(rng), b = unit(rng);
      ExpectSameRow(Connset5{}, x0s, Real(y0), Int16(N), Describe(w, "connset5", y0, N));
      ExpectSameRow(Connset2{}, x0s, Real(y0), Int16(N), Describe(w, "connset2", y0, N));
      ExpectSameRow(Connset4{}, x0s, Real(y0), Int16(N), Describe(w, "connset4", y0, N));
      ExpectSameRow(Connset3{}, x0s, Real(y0), Int16(N), Describe(w, "connset3", y0, N));
      // Julia sets with attracting cycles (c in the cardioid and a bulb) and random c.
      const float ja = round % 3 == 0 ? -0.12f : round % 3 == 1 ? -1.1f : a;
      const float jb = round % 3 == 0 ? 0.75f : round % 3 == 1 ? 0.05f : b;
      ExpectSameRow(MakeJulia10(ja, jb), x0s, Real(y0), Int16(N), Describe(w, "fillset10", y0, N));
      ExpectSameRow(Julia11(ja, jb), x0s, Real(y0), Int16(N), Describe(w, "fillset11", y0, N));
    }
  }
}

// The closest approach at small limits, where many points run out and end
// with the M of their last iteration.
TEST(VectorLanesTest, ClosestApproachAtSmallLimits) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> view(-2.0f, 1.0f);
  for (LaneWidth w : WidthsOfThisMachine()) {
    ForcedWidth forced(w);
    for (int N : {1, 2, 5, 37}) {
      std::vector<Real> x0s;
      for (int j = 0; j < 29; ++j) x0s.push_back(Real(view(rng)));
      const float y0 = view(rng);
      ExpectSameRow(Connset2{}, x0s, Real(y0), Int16(N), Describe(w, "connset2", y0, N));
      ExpectSameRow(Connset4{}, x0s, Real(y0), Int16(N), Describe(w, "connset4", y0, N));
    }
  }
}

float Pow2(int e) { return std::ldexp(1.0f, e); }

// At N = 1 to 3 most vectors of lanes finish all at once on consecutive
// columns, and write their results together: rows of every length round
// the vectors' widths, against the literal loop. Then ties with E (x0 = 3,
// handed back at their only iteration) planted among exact points, which
// the lanes keep: each hand-back must land on its own column.
TEST(VectorLanesTest, WholeVectorsAtSmallLimits) {
  std::mt19937 rng(24);
  std::uniform_real_distribution<float> view(-2.2f, 1.2f), logistic(-1.0f, 3.0f);
  for (LaneWidth w : WidthsOfThisMachine()) {
    ForcedWidth forced(w);
    for (int columns : {1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 64}) {
      for (int N : {1, 2, 3}) {
        std::vector<Real> x0s, x0s_logistic;
        for (int j = 0; j < columns; ++j) {
          x0s.push_back(Real(view(rng)));
          x0s_logistic.push_back(Real(logistic(rng)));
        }
        const float y0 = view(rng);
        const std::string what = Describe(w, "", y0, N) + " columns=" + std::to_string(columns);
        ExpectSameRow(Connset5{}, x0s, Real(y0), Int16(N), what + " connset5");
        ExpectSameRow(Connset2{}, x0s, Real(y0), Int16(N), what + " connset2");
        ExpectSameRow(Connset4{}, x0s, Real(y0), Int16(N), what + " connset4");
        ExpectSameRow(Connset3{}, x0s_logistic, Real(y0), Int16(N), what + " connset3");
        ExpectSameRow(MakeJulia10(-0.12f, 0.75f), x0s, Real(y0), Int16(N), what + " fillset10");
        ExpectSameRow(Julia11(-0.12f, 0.75f), x0s, Real(y0), Int16(N), what + " fillset11");
      }
    }
    if (w == LaneWidth::kScalar) continue;
    const float exact[] = {0.5f, -0.25f, 1.5f, 2.5f, -3.5f, 0.75f};
    const std::vector<std::vector<int>> planted = {{0}, {7}, {8}, {3, 4}, {0, 7, 8, 15, 16}, {12, 13, 14, 15, 19}};
    for (const std::vector<int>& at : planted) {
      std::vector<Real> x0s;
      for (int j = 0; j < 20; ++j) x0s.push_back(Real(exact[j % 6]));
      for (int j : at) x0s[static_cast<size_t>(j)] = Real(3.0f);
      const std::string what = std::string(LaneWidthName(w)) + " ties at " + std::to_string(at.front()) + "…" +
                               std::to_string(at.back());
      TakeLaneTally();
      ExpectSameRow(MakeJulia10(0.0f, 0.0f), x0s, Real(0.0f), Int16(1), what);
      const LaneTally tally = TakeLaneTally();
      EXPECT_EQ(tally.points, 40) << what;
      EXPECT_EQ(tally.handed_back, 2 * static_cast<long long>(at.size())) << what;
      ExpectSameRow(Julia11(0.0f, 0.0f), x0s, Real(0.0f), Int16(1), what + ", escapes as one colour");
    }
  }
}

// What the lanes must do with a point: hand it back (a guard fires at its
// last iteration), take the guarded iteration the rule's own way and go on
// (a guard fires before that), keep it (no guard may fire: the lanes must
// not give up more than they need to), or either (the point raises an
// error, which is handed back anyway).
enum class Lanes { kHandBack, kRuleStep, kKeep, kEither };

// The tally of a row run by ExpectSameRow, which runs the lanes twice.
void ExpectTally(const LaneTally& tally, Lanes lanes, const std::string& what) {
  switch (lanes) {
    case Lanes::kHandBack:
      EXPECT_EQ(tally.handed_back, 2) << what;
      EXPECT_EQ(tally.rule_steps, 0) << what;
      break;
    case Lanes::kRuleStep:
      EXPECT_EQ(tally.handed_back, 0) << what;
      EXPECT_GE(tally.rule_steps, 2) << what;
      break;
    case Lanes::kKeep:
      EXPECT_EQ(tally.handed_back, 0) << what;
      EXPECT_EQ(tally.rule_steps, 0) << what;
      break;
    case Lanes::kEither:
      break;
  }
}

// A row of the Julia set of z² + (a + b·i) from one hostile start point.
struct HostileCase {
  const char* what;
  float x0, y0, a, b;
  int N;
  Lanes lanes;
};

TEST(VectorLanesTest, EveryGuardFires) {
  const float kMax = 3.4028235e38f;
  const HostileCase cases[] = {
      // x² + y² rounds to 9 in double but exceeds it in extended: escapes at once.
      {"sum 9 + 2^-60", 3.0f, Pow2(-30), 0.0f, 0.0f, 50, Lanes::kRuleStep},
      {"sum exactly 9", 3.0f, 0.0f, 0.0f, 0.0f, 50, Lanes::kRuleStep},
      {"sum 9 + 2^-60 at the last iteration", 3.0f, Pow2(-30), 0.0f, 0.0f, 1, Lanes::kHandBack},
      // One iteration, so that the point's only chance to be handed back is
      // the step's guard. (2x)·y + b = 1 + 2^-24 + 2^-60: double lands
      // halfway between singles, and its tie goes the other way.
      {"halfway y", Pow2(-12) * (1 + Pow2(-12)), Pow2(-13) * (1 - Pow2(-12) + Pow2(-24)), 0.0f, 1.0f, 1,
       Lanes::kHandBack},
      // (x² − y²) + a = (1 + 2^-23) + 2^-24 − 2^-60: the same for x.
      {"halfway x", Pow2(-12), Pow2(-30), 1 + Pow2(-23), 0.0f, 1, Lanes::kHandBack},
      // x² − y² = 1 − 2^-60, not exact in double.
      {"difference far apart", 1.0f, Pow2(-30), 0.0f, 0.0f, 1, Lanes::kHandBack},
      {"halfway y, then on", Pow2(-12) * (1 + Pow2(-12)), Pow2(-13) * (1 - Pow2(-12) + Pow2(-24)), 0.0f, 1.0f,
       60, Lanes::kRuleStep},
      // The same three with an orbit after them that needs no guard, so
      // that only the first iteration's test can fire, and the rest of the
      // orbit goes on from the rule's own step.
      {"halfway y, then a calm orbit", Pow2(-12) * (1 + Pow2(-12)), Pow2(-13) * (1 - Pow2(-12) + Pow2(-24)),
       0.5f, 1.0f, 60, Lanes::kRuleStep},
      {"halfway x, then a calm orbit", Pow2(-12), Pow2(-30), 1 + Pow2(-23), 0.5f, 60, Lanes::kRuleStep},
      {"difference far apart, then a calm orbit", 1.0f, Pow2(-30), 0.0f, 0.5f, 60, Lanes::kRuleStep},
      // Below the normal range: (2x)·y = 2^-150 − 2^-185 (279527 · 122921 =
      // 2^35 − 1), b = (2^22 + 1)·2^-149, so (2x)·y + b lies 2^-185 below the
      // midpoint b + 2^-150 of two subnormal singles: double rounds it to the
      // midpoint, whose tie goes up; extended holds it and rounds down.
      {"halfway y below the normal range", 279527 * Pow2(-93), 122921 * Pow2(-93), 0.25f,
       (Pow2(22) + 1) * Pow2(-149), 1, Lanes::kHandBack},
      {"halfway y below the normal range, then on", 279527 * Pow2(-93), 122921 * Pow2(-93), 0.25f,
       (Pow2(22) + 1) * Pow2(-149), 60, Lanes::kRuleStep},
      // Exact results, halfway or tiny, and exact differences stay in the lanes.
      {"exact halfway", Pow2(-12), Pow2(-13), 0.0f, 1.0f, 1, Lanes::kKeep},
      {"exact halfway x", Pow2(-12), 0.0f, 1.0f, 0.0f, 1, Lanes::kKeep},
      {"exact difference", 1.0f, 0.5f, 0.0f, 0.0f, 1, Lanes::kKeep},
      {"difference, the larger second", Pow2(-10), 1.0f, 0.0f, 0.0f, 1, Lanes::kKeep},
      {"subnormal start", 1e-40f, 1e-40f, 0.25f, 0.0f, 1, Lanes::kKeep},
      {"subnormal start, then on", 1e-40f, 1e-40f, 0.25f, 0.0f, 200, Lanes::kEither},
      {"subnormal c", 0.0f, 0.0f, 1e-40f, -1e-41f, 200, Lanes::kEither},
      {"square overflows", 1e20f, 0.5f, 0.0f, 0.0f, 50, Lanes::kEither},
      {"c at the largest single", 0.5f, 0.5f, 0.0f, kMax, 50, Lanes::kEither},
      {"N = 32767 settled", 0.0f, 0.0f, 0.0f, 0.0f, 32767, Lanes::kEither},
      {"N = 32767 escapes", 2.5f, 2.5f, 0.0f, 0.0f, 32767, Lanes::kKeep},
  };
  for (LaneWidth w : WidthsOfThisMachine()) {
    if (w == LaneWidth::kScalar) continue;
    ForcedWidth forced(w);
    for (const HostileCase& c : cases) {
      const std::string what = std::string(LaneWidthName(w)) + " " + c.what;
      // The row's own point is y0; each column is a start point x0. Alone,
      // so that the tally is the hostile point's (ExpectSameRow runs the
      // lanes twice); then among ordinary points.
      const Fillset10 v = MakeJulia10(c.a, c.b);
      TakeLaneTally();
      ExpectSameRow(v, {Real(c.x0)}, Real(c.y0), Int16(c.N), what);
      const LaneTally tally = TakeLaneTally();
      if (c.lanes != Lanes::kEither) {
        EXPECT_EQ(tally.points, 2) << what;
      }
      ExpectTally(tally, c.lanes, what);
      ExpectSameRow(v, {Real(0.3f), Real(-1.9f), Real(c.x0), Real(0.1f), Real(2.9f)}, Real(c.y0),
                    Int16(c.N), what + " among others");
      // The picture that counts every escaping point as one colour.
      ExpectSameRow(Julia11(c.a, c.b), {Real(c.x0)}, Real(c.y0), Int16(c.N), what + ", escapes as one colour");
    }
    // The Mandelbrot form: z from 0, c the point; x² + y² = 4 + 2^-60 at k = 2.
    TakeLaneTally();
    ExpectSameRow(Connset5{}, {Real(2.0f)}, Real(Pow2(-30)), Int16(100), "connset5 sum 4 + 2^-60");
    ExpectTally(TakeLaneTally(), Lanes::kRuleStep, "connset5 sum 4 + 2^-60");
    // The closest approach, z from c: x² − y² = 1 − 2^-60 at once; and
    // x² + y² = 4 + 2^-30, stored as 4, which does not escape (until k = 2).
    TakeLaneTally();
    ExpectSameRow(Connset2{}, {Real(1.0f)}, Real(Pow2(-30)), Int16(100), "connset2 difference far apart");
    ExpectTally(TakeLaneTally(), Lanes::kRuleStep, "connset2 difference far apart");
    ExpectSameRow(Connset4{}, {Real(2.0f)}, Real(Pow2(-15)), Int16(100), "connset4 R stored as 4");
    ExpectTally(TakeLaneTally(), Lanes::kKeep, "connset4 R stored as 4");
    // Points that stay, near the real axis, whose differences are seldom
    // exact: M and its iteration go on from the rule's steps, and the
    // rule's Finish reads them.
    for (const float x0 : {-0.5f, -1.1f, 0.2f}) {
      const std::string what = "closest approach, a point that stays at " + std::to_string(x0);
      ExpectSameRow(Connset2{}, {Real(x0)}, Real(Pow2(-30)), Int16(300), "connset2 " + what);
      ExpectTally(TakeLaneTally(), Lanes::kRuleStep, "connset2 " + what);
      ExpectSameRow(Connset4{}, {Real(x0)}, Real(Pow2(-30)), Int16(300), "connset4 " + what);
      ExpectTally(TakeLaneTally(), Lanes::kRuleStep, "connset4 " + what);
    }
    // c·z·(1 − z) from 1/2, whose first step is exact: at the second, with
    // c = cx + i·2^-26 or 2^-27, p = (cx² − cy²)/4 or x = p·q + s·y lies
    // just off halfway between two singles, and double rounds it there (a
    // search found these two cx, whose three iterations need no other guard).
    for (const auto& [cx, cy, what] : {std::tuple{4103.0f / 2048, Pow2(-26), "connset3 halfway p"},
                                       std::tuple{263.0f / 128, Pow2(-27), "connset3 halfway x"}}) {
      TakeLaneTally();
      ExpectSameRow(Connset3{}, {Real(cx)}, Real(cy), Int16(3), what);
      ExpectTally(TakeLaneTally(), Lanes::kRuleStep, what);
      ExpectSameRow(Connset3{}, {Real(cx)}, Real(cy), Int16(2), std::string(what) + " at the last iteration");
      ExpectTally(TakeLaneTally(), Lanes::kHandBack, std::string(what) + " at the last iteration");
    }
    // And x² + y² = (cx² + cy²)/16 exactly 4 at once.
    ExpectSameRow(Connset3{}, {Real(8.0f)}, Real(0.0f), Int16(100), "connset3 sum exactly 4");
    ExpectTally(TakeLaneTally(), Lanes::kRuleStep, "connset3 sum exactly 4");
    // An orbit that falls to 0 through the singles below the normal range,
    // whose stores there need no guard.
    ExpectSameRow(Connset3{}, {Real(0.5f), Real(-0.375f)}, Real(0.25f), Int16(2000), "connset3 falling to 0");
    ExpectTally(TakeLaneTally(), Lanes::kKeep, "connset3 falling to 0");
    // Overflow mid-row: the row goes to the pixel loop.
    std::vector<Real> wide(40, Real(-0.1f));
    wide[23] = Real(1e30f);
    EXPECT_FALSE(LaneRow(Connset5{}, wide, Real(0.2f), Int16(1000)).has_value());
    EXPECT_FALSE(LaneRow(Connset2{}, wide, Real(0.2f), Int16(1000)).has_value());
  }
}

TEST(VectorLanesTest, BreakKeyGivesUpTheRow) {
  const std::vector<Real> x0s(64, Real(-0.1f));  // points that settle
  for (LaneWidth w : WidthsOfThisMachine()) {
    ForcedWidth forced(w);
    PressBreak();
    const RowCounts row = LaneRow(Connset5{}, x0s, Real(0.1f), Int16(30000));
    ClearBreak();
    if (w != LaneWidth::kScalar) {
      EXPECT_FALSE(row.has_value()) << LaneWidthName(w);
    }
    EXPECT_TRUE(LaneRow(Connset5{}, x0s, Real(0.1f), Int16(30000)).has_value()) << LaneWidthName(w);
  }
}

// The key pressed from another thread while the workers draw a slow picture
// (the cusp of the set, where orbits creep): every width stops with the break
// error, long before the picture could be finished.
TEST(VectorLanesTest, BreakKeyPressedMidPictureStopsTheWorkers) {
  FrameParameters p;
  p.WX = 640;
  p.WY = 400;
  p.Xmin = 0.2499999f;
  p.Xmax = 0.2500003f;
  p.Ymin = -0.0000002f;
  p.Ymax = 0.0000002f;
  p.N = 32000;
  for (LaneWidth w : WidthsOfThisMachine()) {
    ForcedWidth forced(w);
    std::FILE* out = std::tmpfile();
    Machine machine("test", -1, out);
    std::thread presser([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      PressBreak();
    });
    std::optional<ErrorKind> error;
    try {
      DrawPictureFast(machine, Connset5{}, p, 4);
    } catch (const PlatformError& e) {
      error = e.kind();
    }
    presser.join();
    ClearBreak();
    std::fclose(out);
    EXPECT_EQ(error, ErrorKind::Break) << LaneWidthName(w);
  }
}

}  // namespace
}  // namespace fx
