// The fast path's last tier: a pixel that the doubles (and, on the
// narrowest views, the extended format) do not decide is tried once more
// with the difference in double-words (deep/double_word.hpp), about 106
// bits, from where their series (DoubleWordSkip) leaves it, before the
// direct loop takes it from its start. Its argument is the other tiers' (bound_terms.hpp)
// with these terms in the tier's own:
//   - the step's rounding: dw::StepRounding, from the proven relative error
//     bounds of the double-word sum and product, each operation's operands
//     kept clear of underflow (components 0 or at least dw::kTiny; what
//     Flushed moves is added to the bound);
//   - the reference's rounding to double-words: r ≥ |Ẑ_DW − Z|₁ found in
//     MPFR when the reference is made (DoubleWordPoint), in 2r·(|a| + |b|);
//   - the pixel's offset as a double-word, within dw_err of c_D − C (found
//     in MPFR), every step for the connection sets, once for the Julia sets;
//   - the direct loop's own rounding, as in the other tiers but with the
//     closer constant per_square_close (ViewBounds);
//   - the reference's own rounding ρ_R of each step, known exactly when
//     the reference is made (DoubleWordPoint): taken out of the step, it
//     leaves only its doubles' distance from it, rho_err, in place of g;
//   - the growth (2|Z + δ| + E)·E with |Z + δ| ≤ h + w_test;
//   - the point the test reads: Ẑ_DW + δ as double-words, within w of
//     Z + δ, and its high parts within w_test (dw::ReadBoundsOf); the tests
//     and connset2's bounds of M are the other tiers', on the high parts;
//   - the rebase, as the other tiers': δ becomes that point, E gains w.
// The values are computed with the rounding to nearest, a run of
// iterations at a time (Fill), and their bound then with the rounding
// upward (Bound): each in a function of its own, so that no operation is
// moved across the change of rounding between them.
#include <cmath>

#include "deep/bound_check.hpp"
#include "deep/bound_terms.hpp"
#include "deep/double_word.hpp"
#include "deep/perturbation.hpp"
#include "deep/upward_rounding.hpp"

namespace fx {
namespace {

using dw::DoubleWord;

struct Tier {
  DeepRule rule;
  std::int64_t N;
  const ViewBounds& bounds;
  const ReferenceOrbit* from_zero;
};

// A pixel between two runs: the next iteration k, its reference and index,
// the difference and the terms of the pixel's own; `alive` false once no
// iteration follows the last one filled.
struct State {
  const ReferenceOrbit* orbit;
  std::int64_t m, k;
  DoubleWord a, b;
  DoubleWord p, q;
  bool alive;
};

// One iteration as Fill found it: its test's reference, index and
// difference, the point the test reads, and what its step did.
struct Entry {
  std::int64_t k;
  const ReferenceOrbit* orbit;
  std::int64_t m;
  DoubleWord a, b;
  DoubleWord x, y;
  bool rebased, flushed_rebase, flushed_step;
};

constexpr int kRun = 64;

bool Finite(DoubleWord v) { return std::isfinite(v.hi) && std::isfinite(v.lo); }

// Up to kRun iterations' values from s on, with the rounding to nearest;
// s moves past each step. A run ends after the view's last iteration, or
// a point far past every limit (its test escapes or is left), or a step
// past the doubles' range.
__attribute__((always_inline)) inline int FillRun(const Tier& t, State& s, Entry* out) {
  int n = 0;
  while (n < kRun && s.alive) {
    Entry& e = out[n++];
    const DoubleWordPoint& P = s.orbit->DoubleWordAt(s.m);
    e = {s.k, s.orbit, s.m, s.a, s.b, dw::Add(P.X, s.a), dw::Add(P.Y, s.b), false, false, false};
    if (s.k == t.N || !(std::fabs(e.x.hi) + std::fabs(e.y.hi) <= 64)) {
      s.alive = false;
      break;
    }
    // The rebase, where the point is nearer 0 than the difference or the
    // reference ends: the difference becomes the point, against the orbit
    // of 0 at its index 0.
    if (s.m == s.orbit->last() || e.x.hi * e.x.hi + e.y.hi * e.y.hi < s.a.hi * s.a.hi + s.b.hi * s.b.hi) {
      e.rebased = true;
      s.a = dw::Flushed(e.x, e.flushed_rebase);
      s.b = dw::Flushed(e.y, e.flushed_rebase);
      s.orbit = t.from_zero;
      s.m = 0;
    }
    const DoubleWordPoint& Q = s.orbit->DoubleWordAt(s.m);
    const dw::DwStep d = dw::StepDifference(Q.X, Q.Y, s.a, s.b, s.p, s.q, Q.rx, Q.ry);
    s.a = dw::Flushed(d.a, e.flushed_step);
    s.b = dw::Flushed(d.b, e.flushed_step);
    ++s.m, ++s.k;
    if (!Finite(s.a) || !Finite(s.b)) s.alive = false;
  }
  return n;
}

// FillRun compiled twice: where the processor has the FMA instructions the
// products use them in place; elsewhere the library's fma, which rounds
// the same (once, to nearest), so that the two give the same values. Each
// is a function of its own (not inlined), so that nothing of it moves
// across the change of rounding around it.
__attribute__((noinline, target("fma"))) int FillWithFma(const Tier& t, State& s, Entry* out) {
  return FillRun(t, s, out);
}
__attribute__((noinline)) int FillPlain(const Tier& t, State& s, Entry* out) { return FillRun(t, s, out); }
int Fill(const Tier& t, State& s, Entry* out) {
  static const bool fma = __builtin_cpu_supports("fma");
  return fma ? FillWithFma(t, s, out) : FillPlain(t, s, out);
}

enum class Went { kOn, kEscaped, kUndecided, kStayed };

// The bound of a pixel: E, connset2's bounds of M, and the terms of its
// own, PQ ≥ |p| + |q| and the offset's error every step.
struct Bounds {
  double E, PQ, per_step, M_lo, M_hi;
};

// The bound through the n iterations filled, with the rounding upward:
// each test decided from it (bound_terms.hpp), the bound then stepped.
// The last iteration taken is left in `at`.
__attribute__((noinline)) Went Bound(const Tier& t, Bounds& B, const Entry* in, int n, BoundCheck* check,
                                     std::int64_t& at) {
  using namespace bound;
  const ViewBounds& vb = t.bounds;
  for (int j = 0; j < n; ++j) {
    const Entry& e = in[j];
    at = e.k;
    const DoubleWordPoint& D = e.orbit->DoubleWordAt(e.m);
    const dw::ReadBounds rb = dw::ReadBoundsOf(e.x, e.y, D.r);
    const double Et = B.E + rb.w_test;
    const double h = LengthUp(e.x.hi, e.y.hi);
    if (check) check->Hold(e.k, *e.orbit, e.m, e.a, e.b, B.E);
    if (!SurelyStays(h, Et, vb.stay_limit)) {
      if (!SurelyEscapes(e.x.hi, e.y.hi, Et, vb.escape_limit)) return Went::kUndecided;
      if (check) check->Decided(e.k, true, B.M_lo, B.M_hi);
      return Went::kEscaped;
    }
    if (t.rule == DeepRule::kConnset2) {
      B.M_hi = std::min(B.M_hi, SquareUpper(h, Et, vb.grow2));
      B.M_lo = std::min(B.M_lo, SquareLower(e.x.hi, e.y.hi, Et, vb.shrink2));
    }
    if (check) check->Decided(e.k, false, B.M_lo, B.M_hi);
    if (e.k == t.N) return Went::kStayed;
    // The step's reference point and difference; |Z + δ| ≤ h + w_test.
    const DoubleWordPoint* S = &D;
    DoubleWord X = D.X, Y = D.Y, a = e.a, b = e.b;
    double r = D.r, hw = h + rb.w_test;
    if (e.rebased) {
      // δ becomes the point (within w of Z + δ), less what Flushed moved.
      const double moved = e.flushed_rebase ? dw::kFlushMove : 0;
      B.E = (B.E + rb.w) + moved;
      hw = hw + moved;
      S = &t.from_zero->DoubleWordAt(0);
      X = Y = {0, 0}, a = e.x, b = e.y;
      r = 0;
    }
    // Flushed never raises a component's magnitude: the unflushed
    // difference's bounds its.
    // The reference's own rounding is taken out of the step (StepDifference):
    // what is left of it is its doubles' distance from it.
    const double own = OwnRounding(h + Et, S->rho_err, vb.per_square_close, vb.PerConstant<double>());
    const double H = dw::StepRounding(X, Y, a, b, B.PQ, S->rx, S->ry);
    B.E = GrownBound(B.E, hw, r, dw::Magnitude(a), dw::Magnitude(b), H, B.per_step + own);
    if (e.flushed_step) B.E = B.E + dw::kFlushMove;
  }
  return Went::kOn;
}

}  // namespace

template <bool kCheck>
PerturbedCount PerturbationEngine::DoubleWordTier(int J, int I) const {
  std::optional<BoundCheck> witness;
  if constexpr (kCheck) witness.emplace(view_.rule, plane_, J, I);
  BoundCheck* check = kCheck ? &*witness : nullptr;
  const Offset& ox = column_[static_cast<size_t>(J)];
  const Offset& oy = row_[static_cast<size_t>(I)];
  // The start, as StartOf has it, in double-words.
  State s{};
  Bounds B{};
  double err;
  {
    UpwardRounding up;
    err = ox.dw_err + oy.dw_err;
    const auto at = PlaceOf(ox.dw, oy.dw, err);
    s = {at.orbit, at.m, 1, at.a, at.b, at.p, at.q, true};
    B = {at.E, 0, at.per_step, 4, 4};
    B.PQ = dw::Magnitude(s.p) + dw::Magnitude(s.q);
  }
  // On past the iterations the view's series skips (each held to the
  // direct loop in the checking mode), where it skips any.
  const DoubleWordSkip& skip = *skip_words_.get();
  if (const std::int64_t skipped = skip.skipped(); skipped > 0) {
    const bool closest = view_.rule == DeepRule::kConnset2;
    for (std::int64_t j = 0; check && j < skipped; ++j) {
      const DoubleWordStart on = skip.At(j, ox.dw, oy.dw, err);
      check->Hold(s.k + j, *s.orbit, s.m + j, on.a, on.b, on.E);
      check->Decided(s.k + j, false, closest ? skip.MLow(j + 1) : B.M_lo, closest ? skip.MHigh(j + 1) : B.M_hi);
    }
    const DoubleWordStart on = skip.At(skipped, ox.dw, oy.dw, err);
    s.m += skipped, s.k += skipped;
    s.a = on.a, s.b = on.b, B.E = on.E;
    if (closest) B.M_lo = skip.MLow(skipped), B.M_hi = skip.MHigh(skipped);
  }
  const Tier t{view_.rule, view_.N, bounds_, from_zero_.get()};
  Went turn = Went::kStayed;  // N = 0: no iteration at all
  std::int64_t at = s.k;
  Entry run[kRun];
  while (s.k <= view_.N) {
    int n;
    {
      NearestRounding nearest;
      n = Fill(t, s, run);
    }
    {
      UpwardRounding up;
      turn = Bound(t, B, run, n, check, at);
    }
    if (turn != Went::kOn) break;
    if (!s.alive) {
      turn = Went::kUndecided;
      break;
    }
  }
  switch (turn) {
    case Went::kUndecided:
      return {std::nullopt, at};
    case Went::kEscaped:
      return {view_.rule == DeepRule::kFillset11 ? 7 : static_cast<std::int32_t>(at)};
    default:
      return StayedCount(view_.rule, view_.N, B.M_lo, B.M_hi, view_.bits);
  }
}

template PerturbedCount PerturbationEngine::DoubleWordTier<true>(int, int) const;
template PerturbedCount PerturbationEngine::DoubleWordTier<false>(int, int) const;

}  // namespace fx
