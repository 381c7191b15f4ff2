// A pixel whose orbit is drawn to a cycle never escapes, but the fast path
// would step it through every iteration up to N (up to 2^31), where the
// direct loop would stop at its exact repeat. Once in a while such a pixel
// is tried for a trap: a disk D about its point whose p-th image lies
// within D again. The argument, for a disk of radius ρ about a centre m:
//
// The bound E of a pixel's state holds for every point within E of its
// centre, not only for the direct loop's own point: GrownBound is the
// growth of a disk under z² + c plus the roundings of the centre's step
// and the direct loop's own rounding from any point of it (bound_terms.hpp).
// So the p states stepped from (m, ρ) are disks B_0 = D, B_1, ..., B_p each
// holding the direct loop's point p iterations on from any point of the one
// before, every test in them proven to stay. Where B_p ⊂ D, the direct
// loop's orbit from any point of D goes round B_0 ... B_{p−1} for ever
// (B_{p+i} ⊂ B_i, by the same bound from a smaller disk): no later test
// fires, and each later R of connset2 lies within the bounds the disks
// give it, so the loop's smallest R lies between the least of those lower
// bounds (and of the pixel's own) and the pixel's own upper bound. The
// direct loop's own repeat check, which may end it earlier, leaves its
// count the same: 0, or ⌊200·M⌋ of an M within the same bounds.
//
// Two kinds of disk, each with its own centre:
// - about the pixel's point as the fast path keeps it, Z_m + δ, where the
//   reference comes round (ReferenceOrbit::After) and m lies on its cycle:
//   p is the cycle's length, the pixel's p steps are taken as Iterate takes
//   them (with E = ρ), and B_p is about Z_m + δ_p again, the same exact
//   point Z_m: B_p ⊂ D where |δ_p − δ|₁ + E_p ≤ ρ. A step that rebases
//   leaves the reference: no trap then. This is the deep view's pixel in a
//   small copy whose reference lies in it too.
// - about the point itself in doubles, (x, y) = Ẑ + δ and c = Ĉ + Δc with
//   radii that hold the direct loop's point and constant, stepped as the
//   difference from the constant orbit 0 (StepDelta and GrownBound with
//   X = Y = 0, r = 0): for a view wide enough that the doubles tell its
//   pixels' constants apart, whose pixels rebase too often to keep to the
//   reference. Its p is where the point's orbit in doubles comes back
//   nearest within kLongestCycle steps.
#include <algorithm>
#include <cmath>

#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/upward_rounding.hpp"
#include "deep/perturbation.hpp"

namespace fx {
namespace {

// The longest cycle tried about the point in doubles, and about the
// reference's (whose length is its own: the trap costs p steps, and a try
// is made at iterations 2^16, 2^17, ..., so it never costs more than the
// steps taken before it).
constexpr std::int64_t kLongestCycle = 1 << 12;
constexpr std::int64_t kLongestReferenceCycle = 1 << 20;

// Radii tried: this many times the larger of the point's own distance and
// what a first round of the cycle moved it by.
constexpr double kRadii[] = {4, 64};

}  // namespace

std::optional<PixelState<double>> PerturbationEngine::TrappedOnReference(const PixelState<double>& s) const {
  using namespace bound;
  const ReferenceOrbit& orbit = *s.orbit;
  const std::int64_t first = orbit.wraps_to();
  if (first < 0 || s.m < first) return std::nullopt;
  const std::int64_t p = orbit.last() + 1 - first;
  if (p > kLongestReferenceCycle) return std::nullopt;
  // p steps from state t, E as given: false where a test is not proven to
  // stay or a step rebases; t is then where the steps left it. Ends early
  // (true, at) where iteration N stays: the loop then ends there.
  bool at_N = false;
  auto round = [&](PixelState<double>& t) {
    for (std::int64_t i = 0; i < p; ++i) {
      const ReferenceOrbit* from = t.orbit;
      const std::int64_t next = from->After(t.m);
      const Turn turn = Iterate(t, nullptr);
      if (turn == Turn::kStayed) return at_N = true;
      if (turn != Turn::kOn || t.orbit != from || t.m != next) return false;
    }
    return true;
  };
  PixelState<double> once = s;
  if (!round(once)) return std::nullopt;
  if (at_N) return once;
  const ReferencePoint<double>& P = orbit.At<double>(s.m);
  const ReadPoint<double> z = ReadPointOf(P.X, P.Y, P.r, s.a, s.b);
  const double moved = std::fabs(once.a - s.a) + std::fabs(once.b - s.b);
  const double scale = std::max(s.E + z.w, moved + once.E);
  for (const double times : kRadii) {
    const double rho = times * scale;
    PixelState<double> t = s;
    t.E = rho;
    if (!round(t)) continue;
    if (at_N || (std::fabs(t.a - s.a) + std::fabs(t.b - s.b)) + t.E <= rho) return t;
  }
  return std::nullopt;
}

std::optional<PixelState<double>> PerturbationEngine::TrappedAsPoint(const PixelState<double>& s) const {
  using namespace bound;
  const ReferencePoint<double>& P = s.orbit->At<double>(s.m);
  const ReadPoint<double> z = ReadPointOf(P.X, P.Y, P.r, s.a, s.b);
  // The constant: the orbit of 0's point after 0 is C itself, the one the
  // reference is made with (a connection set's reference pixel's, a Julia
  // set's), exactly; the pixel's is Δc = (p, q) from it, within per_step
  // (the offset's error), and within constant_error_ more (an exact view's
  // Julia set, whose decimal constant the reference rounds).
  const ReferencePoint<double>& C = from_zero_->At<double>(from_zero_->After(0));
  const double cx = C.X + s.p, cy = C.Y + s.q;
  const double rc =
      ((C.r + s.per_step) + constant_error_) + Format<double>::kUlp * (std::fabs(cx) + std::fabs(cy));
  const double pq = StepRoundingOfOffset(cx, cy);
  // Where the point's orbit in doubles comes back nearest: no bound, a guess.
  std::int64_t p = 0;
  {
    NearestRounding nearest;
    double x = z.x, y = z.y, best = HUGE_VAL;
    for (std::int64_t i = 1; i <= kLongestCycle; ++i) {
      const double nx = (x * x - y * y) + cx, ny = (2 * x) * y + cy;
      x = nx, y = ny;
      if (!(std::fabs(x) + std::fabs(y) <= 8)) return std::nullopt;  // on its way out
      const double d = std::fabs(x - z.x) + std::fabs(y - z.y);
      if (d < best) best = d, p = i;
    }
  }
  if (p == 0) return std::nullopt;
  const bool closest = view_.rule == DeepRule::kConnset2;
  // p steps of the disk about (x, y) of radius E; false where a test is not
  // proven to stay. connset2's upper bound of M takes only the iterations
  // up to N, which the loop reaches (or repeats before).
  struct Disk {
    double x, y, E, M_lo, M_hi;
  };
  auto round = [&](Disk& d) {
    for (std::int64_t i = 0; i < p; ++i) {
      const double h = LengthUp(d.x, d.y);
      if (!SurelyStays(h, d.E, bounds_.stay_limit)) return false;
      if (closest) {
        if (s.k + i <= view_.N) d.M_hi = std::min(d.M_hi, SquareUpper(h, d.E, bounds_.grow2));
        d.M_lo = std::min(d.M_lo, SquareLower(d.x, d.y, d.E, bounds_.shrink2));
      }
      const double own = OwnRounding(h + d.E, 0.0, bounds_.PerSquare<double>(), bounds_.PerConstant<double>());
      const DeltaStep<double> step = StepDelta(0.0, 0.0, d.x, d.y, cx, cy, pq);
      d.E = GrownBound(d.E, h, 0.0, d.x, d.y, step.rounding, rc + own);
      d.x = step.a, d.y = step.b;
    }
    return true;
  };
  const double Et = s.E + z.w;
  Disk once{z.x, z.y, Et, s.M_lo, s.M_hi};
  if (!round(once)) return std::nullopt;
  const double scale = std::max(Et, (std::fabs(once.x - z.x) + std::fabs(once.y - z.y)) + once.E);
  for (const double times : kRadii) {
    const double rho = times * scale;
    Disk d{z.x, z.y, rho, s.M_lo, s.M_hi};
    if (!round(d)) continue;
    if ((std::fabs(d.x - z.x) + std::fabs(d.y - z.y)) + d.E <= rho) {
      PixelState<double> t = s;
      t.M_lo = d.M_lo, t.M_hi = d.M_hi;
      return t;
    }
  }
  return std::nullopt;
}

std::optional<PerturbedCount> PerturbationEngine::Trapped(const PixelState<double>& s) const {
  std::optional<PixelState<double>> got;
  {
    UpwardRounding up;
    got = TrappedOnReference(s);
    if (!got) got = TrappedAsPoint(s);
  }
  if (!got) return std::nullopt;
  // connset2's count from its bounds of M, with the rounding to nearest;
  // where they give none, only the direct loop can (its own rounding of
  // an R near a threshold decides it), and its repeat check ends it soon.
  PerturbedCount count = Outcome(Turn::kStayed, *got);
  count.trapped = true;
  return count;
}

}  // namespace fx
