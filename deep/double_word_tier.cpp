// The fast path's last tier: a pixel that the doubles (and, on the
// narrowest views, the extended format) do not decide is tried once more
// with the difference in double-words (deep/orbit/double_word.hpp), about 106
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
// GCC 12 takes the intrinsics' own undefined starting vectors for values
// used before they are set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "deep/bound_check.hpp"
#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/double_word.hpp"
#include "deep/perturbation.hpp"
#include "deep/orbit/upward_rounding.hpp"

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
__attribute__((always_inline)) inline int FillRun(const Tier& t, State& s, Entry* out, int limit) {
  int n = 0;
  while (n < limit && s.alive) {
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
    if (s.orbit->EndsAt(s.m) || e.x.hi * e.x.hi + e.y.hi * e.y.hi < s.a.hi * s.a.hi + s.b.hi * s.b.hi) {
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
    s.m = s.orbit->After(s.m), ++s.k;
    if (!Finite(s.a) || !Finite(s.b)) s.alive = false;
  }
  return n;
}

// FillRun compiled twice: where the processor has the FMA instructions the
// products use them in place; elsewhere the library's fma, which rounds
// the same (once, to nearest), so that the two give the same values. Each
// is a function of its own (not inlined), so that nothing of it moves
// across the change of rounding around it.
__attribute__((noinline, target("fma"))) int FillWithFma(const Tier& t, State& s, Entry* out, int limit) {
  return FillRun(t, s, out, limit);
}
__attribute__((noinline)) int FillPlain(const Tier& t, State& s, Entry* out, int limit) {
  return FillRun(t, s, out, limit);
}
int Fill(const Tier& t, State& s, Entry* out, int limit = kRun) {
  static const bool fma = __builtin_cpu_supports("fma");
  return fma ? FillWithFma(t, s, out, limit) : FillPlain(t, s, out, limit);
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

// A pixel of the tier: its values' state between runs, its bound, and how
// it went.
struct Walk {
  State s{};
  Bounds B{};
  Went turn = Went::kStayed;  // N below the start: no iteration at all
  std::int64_t at = 0;
  bool done = false;
};

// The bound through the n iterations filled, and whether the pixel ends
// there: decided, left (its values stopped short of a test), or past N.
// With the rounding upward.
void BoundRun(const Tier& t, Walk& w, const Entry* run, int n, BoundCheck* check) {
  w.turn = Bound(t, w.B, run, n, check, w.at);
  if (w.turn != Went::kOn) {
    w.done = true;
  } else if (!w.s.alive) {
    w.turn = Went::kUndecided, w.done = true;
  } else if (!(w.s.k <= t.N)) {
    w.done = true;
  }
}

// ---- The tier in vector lanes. ----
// Eight pixels at one reference point have their values filled together,
// each lane by the scalar FillOne's operations in its order, each rounded
// once to nearest (the products' fma too, one rounding as in the scalar
// loop; a negation flips the sign, as the scalar one does), so that each
// lane's values are those its pixel takes alone. A lane stops filling where
// the scalar loop would, and stops short of an iteration that rebases,
// which the scalar loop then takes (the pixels that rebased all go on from
// the orbit of 0's index 1, together, in lanes again). Each lane's bound is
// then the scalar Bound over what it filled.
// The lanes' functions alone are compiled for AVX-512 and FMA; they run
// only where HavePerturbedLanes() finds them.
#define FX_AVX512 __attribute__((target("avx512f,avx512dq,fma")))
struct Words {
  __m512d hi, lo;
};
FX_AVX512 inline __m512d Negated(__m512d v) {
  return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MIN)));
}
FX_AVX512 inline Words TwoSumOf(__m512d a, __m512d b) {
  const __m512d s = _mm512_add_pd(a, b);
  const __m512d bb = _mm512_sub_pd(s, a);
  return {s, _mm512_add_pd(_mm512_sub_pd(a, _mm512_sub_pd(s, bb)), _mm512_sub_pd(b, bb))};
}
FX_AVX512 inline Words FastTwoSumOf(__m512d a, __m512d b) {
  const __m512d s = _mm512_add_pd(a, b);
  return {s, _mm512_sub_pd(b, _mm512_sub_pd(s, a))};
}
FX_AVX512 inline Words AddOf(Words x, Words y) {
  const Words s = TwoSumOf(x.hi, y.hi);
  const Words t = TwoSumOf(x.lo, y.lo);
  const __m512d c = _mm512_add_pd(s.lo, t.hi);
  const Words v = FastTwoSumOf(s.hi, c);
  const __m512d w = _mm512_add_pd(t.lo, v.lo);
  return FastTwoSumOf(v.hi, w);
}
FX_AVX512 inline Words SubOf(Words x, Words y) { return AddOf(x, {Negated(y.hi), Negated(y.lo)}); }
FX_AVX512 inline Words TwiceOf(Words x) {
  const __m512d two = _mm512_set1_pd(2);
  return {_mm512_mul_pd(two, x.hi), _mm512_mul_pd(two, x.lo)};
}
FX_AVX512 inline Words MulOf(Words x, Words y) {
  const __m512d ch = _mm512_mul_pd(x.hi, y.hi);
  const __m512d cl1 = _mm512_fmadd_pd(x.hi, y.hi, Negated(ch));
  const __m512d tl0 = _mm512_mul_pd(x.lo, y.lo);
  const __m512d tl1 = _mm512_fmadd_pd(x.hi, y.lo, tl0);
  const __m512d cl2 = _mm512_fmadd_pd(x.lo, y.hi, tl1);
  return FastTwoSumOf(ch, _mm512_add_pd(cl1, cl2));
}
// dw::Flushed, lane by lane; `moved` gains the lanes it moved.
FX_AVX512 inline Words FlushedOf(Words x, __mmask8& moved) {
  const __m512d tiny = _mm512_set1_pd(dw::kTiny), zero = _mm512_setzero_pd();
  const __mmask8 small = _mm512_cmp_pd_mask(_mm512_abs_pd(x.hi), tiny, _CMP_LT_OQ);
  const __mmask8 lo_nonzero = _mm512_cmp_pd_mask(x.lo, zero, _CMP_NEQ_UQ);
  const __mmask8 hi_nonzero = _mm512_cmp_pd_mask(x.hi, zero, _CMP_NEQ_UQ);
  const __mmask8 small_lo =
      static_cast<__mmask8>(~small & lo_nonzero & _mm512_cmp_pd_mask(_mm512_abs_pd(x.lo), tiny, _CMP_LT_OQ));
  moved = static_cast<__mmask8>(moved | (small & (hi_nonzero | lo_nonzero)) | small_lo);
  return {_mm512_mask_mov_pd(x.hi, small, zero), _mm512_mask_mov_pd(x.lo, static_cast<__mmask8>(small | small_lo), zero)};
}
FX_AVX512 inline __mmask8 FiniteOf(Words x) {
  const __m512d inf = _mm512_set1_pd(HUGE_VAL);
  return static_cast<__mmask8>(_mm512_cmp_pd_mask(_mm512_abs_pd(x.hi), inf, _CMP_LT_OQ) &
                               _mm512_cmp_pd_mask(_mm512_abs_pd(x.lo), inf, _CMP_LT_OQ));
}
FX_AVX512 inline Words Broadcast(DoubleWord v) { return {_mm512_set1_pd(v.hi), _mm512_set1_pd(v.lo)}; }

// Where a reference point's fields lie, for the lanes' gathers.
static_assert(sizeof(DoubleWordPoint) == 64 && offsetof(DoubleWord, lo) == sizeof(double));
constexpr int kAtX = offsetof(DoubleWordPoint, X), kAtY = offsetof(DoubleWordPoint, Y);
constexpr int kAtRx = offsetof(DoubleWordPoint, rx), kAtRy = offsetof(DoubleWordPoint, ry);
constexpr int kLo = offsetof(DoubleWord, lo);

// The eight doubles of one field of the lanes' reference points: each
// lane's own point, at the address in `at` (DoubleWordPoint, 64 bytes);
// only the lanes in `in` are read (0 in the others).
FX_AVX512 inline __m512d Gathered(__mmask8 in, __m512i at, int offset) {
  return _mm512_mask_i64gather_pd(_mm512_setzero_pd(), in, _mm512_add_epi64(at, _mm512_set1_epi64(offset)),
                                  nullptr, 1);
}

// What the lanes filled in one run, lane j's iteration i at [i][j].
struct LaneRun {
  alignas(64) double a_hi[kRun][8], a_lo[kRun][8], b_hi[kRun][8], b_lo[kRun][8];
  alignas(64) double x_hi[kRun][8], x_lo[kRun][8], y_hi[kRun][8], y_lo[kRun][8];
  alignas(64) std::int64_t m[kRun][8];
  __mmask8 on_zero[kRun];  // the test's reference is the orbit of 0
  __mmask8 rebased[kRun], flushed_rebase[kRun], flushed_step[kRun];
  int n[8];
  const ReferenceOrbit* orbit[8];  // each lane's reference before the run
};

// Up to kRun iterations of the lanes in `busy`, each from its walk's
// state (its own reference and index), which it leaves as the scalar loop
// would.
__attribute__((noinline)) FX_AVX512 void FillLanes(const Tier& t, Walk* const* lane, __mmask8 busy, LaneRun& run) {
  const ReferenceOrbit* zero = t.from_zero;
  const auto address = [](const ReferenceOrbit* orbit) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&orbit->DoubleWordAt(0)));
  };
  alignas(64) double v[8][8] = {};
  alignas(64) std::int64_t k0[8] = {}, m0[8] = {}, base0[8] = {}, last0[8] = {}, wrap0[8] = {};
  __mmask8 on_zero = 0;
  for (int j = 0; j < 8; ++j) {
    if (!(busy >> j & 1)) continue;
    const State& s = lane[j]->s;
    const double lanes[8] = {s.a.hi, s.a.lo, s.b.hi, s.b.lo, s.p.hi, s.p.lo, s.q.hi, s.q.lo};
    for (int c = 0; c < 8; ++c) v[c][j] = lanes[c];
    k0[j] = s.k, m0[j] = s.m, base0[j] = address(s.orbit), last0[j] = s.orbit->last();
    wrap0[j] = s.orbit->wraps_to();
    if (s.orbit == zero) on_zero = static_cast<__mmask8>(on_zero | 1u << j);
    run.orbit[j] = s.orbit;
    run.n[j] = 0;
  }
  Words a{_mm512_load_pd(v[0]), _mm512_load_pd(v[1])}, b{_mm512_load_pd(v[2]), _mm512_load_pd(v[3])};
  const Words p{_mm512_load_pd(v[4]), _mm512_load_pd(v[5])}, q{_mm512_load_pd(v[6]), _mm512_load_pd(v[7])};
  __m512i k = _mm512_load_si512(k0), m = _mm512_load_si512(m0);
  __m512i base = _mm512_load_si512(base0), last = _mm512_load_si512(last0), wrap = _mm512_load_si512(wrap0);
  const __m512i N = _mm512_set1_epi64(t.N), one = _mm512_set1_epi64(1);
  const __m512i zero_base = _mm512_set1_epi64(address(zero)), zero_last = _mm512_set1_epi64(zero->last());
  const __m512i zero_wrap = _mm512_set1_epi64(zero->wraps_to()), none = _mm512_setzero_si512();
  const DoubleWordPoint& Z0 = zero->DoubleWordAt(0);
  const Words X0 = Broadcast(Z0.X), Y0 = Broadcast(Z0.Y);
  const __m512d rx0 = _mm512_set1_pd(Z0.rx), ry0 = _mm512_set1_pd(Z0.ry);
  const __m512d limit = _mm512_set1_pd(64), zerod = _mm512_setzero_pd();
  __mmask8 active = busy, ended = 0;
  for (int it = 0; it < kRun && active != 0; ++it) {
    const __m512i at = _mm512_add_epi64(base, _mm512_slli_epi64(m, 6));
    Words X{Gathered(active, at, kAtX), Gathered(active, at, kAtX + kLo)};
    Words Y{Gathered(active, at, kAtY), Gathered(active, at, kAtY + kLo)};
    const Words x = AddOf(X, a), y = AddOf(Y, b);
    _mm512_store_pd(run.a_hi[it], a.hi), _mm512_store_pd(run.a_lo[it], a.lo);
    _mm512_store_pd(run.b_hi[it], b.hi), _mm512_store_pd(run.b_lo[it], b.lo);
    _mm512_store_pd(run.x_hi[it], x.hi), _mm512_store_pd(run.x_lo[it], x.lo);
    _mm512_store_pd(run.y_hi[it], y.hi), _mm512_store_pd(run.y_lo[it], y.lo);
    _mm512_store_si512(run.m[it], m);
    run.on_zero[it] = on_zero;
    for (int j = 0; j < 8; ++j) run.n[j] += active >> j & 1;
    // FillOne's end of filling: the view's last iteration, or a point far
    // past every limit.
    const __mmask8 at_N = _mm512_mask_cmpeq_epi64_mask(active, k, N);
    const __mmask8 near = _mm512_mask_cmp_pd_mask(
        active, _mm512_add_pd(_mm512_abs_pd(x.hi), _mm512_abs_pd(y.hi)), limit, _CMP_LE_OQ);
    const __mmask8 stop = static_cast<__mmask8>(active & (at_N | ~near));
    const __mmask8 go = static_cast<__mmask8>(active & ~stop);
    // The rebase: the difference becomes the point, against the orbit of 0
    // at its index 0.
    const __m512d point = _mm512_add_pd(_mm512_mul_pd(x.hi, x.hi), _mm512_mul_pd(y.hi, y.hi));
    const __m512d diff = _mm512_add_pd(_mm512_mul_pd(a.hi, a.hi), _mm512_mul_pd(b.hi, b.hi));
    // EndsAt: the last point of a reference that does not come round
    // (wraps_to() −1).
    const __mmask8 ends = _mm512_mask_cmplt_epi64_mask(_mm512_cmpeq_epi64_mask(m, last), wrap, none);
    const __mmask8 rebase =
        static_cast<__mmask8>(go & (ends | _mm512_cmp_pd_mask(point, diff, _CMP_LT_OQ)));
    __mmask8 moved_rebase = 0, moved_step = 0, finite = 0;
    if (rebase != 0) {
      const Words fx = FlushedOf(x, moved_rebase), fy = FlushedOf(y, moved_rebase);
      a = {_mm512_mask_mov_pd(a.hi, rebase, fx.hi), _mm512_mask_mov_pd(a.lo, rebase, fx.lo)};
      b = {_mm512_mask_mov_pd(b.hi, rebase, fy.hi), _mm512_mask_mov_pd(b.lo, rebase, fy.lo)};
      m = _mm512_mask_mov_epi64(m, rebase, _mm512_setzero_si512());
      base = _mm512_mask_mov_epi64(base, rebase, zero_base);
      last = _mm512_mask_mov_epi64(last, rebase, zero_last);
      wrap = _mm512_mask_mov_epi64(wrap, rebase, zero_wrap);
      on_zero = static_cast<__mmask8>(on_zero | rebase);
      X = {_mm512_mask_mov_pd(X.hi, rebase, X0.hi), _mm512_mask_mov_pd(X.lo, rebase, X0.lo)};
      Y = {_mm512_mask_mov_pd(Y.hi, rebase, Y0.hi), _mm512_mask_mov_pd(Y.lo, rebase, Y0.lo)};
    }
    if (go != 0) {
      // dw::StepDifference at each lane's point, the rebased lanes' that of
      // the orbit of 0 at index 0.
      const __mmask8 read = static_cast<__mmask8>(go & ~rebase);
      const __m512d rx = _mm512_mask_mov_pd(Gathered(read, at, kAtRx), rebase, rx0);
      const __m512d ry = _mm512_mask_mov_pd(Gathered(read, at, kAtRy), rebase, ry0);
      const Words p1 = AddOf(p, {Negated(rx), zerod});
      const Words q1 = AddOf(q, {Negated(ry), zerod});
      const Words s = AddOf(TwiceOf(X), a);
      const Words u = AddOf(TwiceOf(Y), b);
      const Words a1 = FlushedOf(AddOf(SubOf(MulOf(s, a), MulOf(u, b)), p1), moved_step);
      const Words b1 = FlushedOf(AddOf(AddOf(MulOf(s, b), MulOf(u, a)), q1), moved_step);
      a = {_mm512_mask_mov_pd(a.hi, go, a1.hi), _mm512_mask_mov_pd(a.lo, go, a1.lo)};
      b = {_mm512_mask_mov_pd(b.hi, go, b1.hi), _mm512_mask_mov_pd(b.lo, go, b1.lo)};
      k = _mm512_mask_add_epi64(k, go, k, one);
      // After: the next index, or where a reference that comes round
      // leads from its last point.
      const __mmask8 round = _mm512_mask_cmpeq_epi64_mask(go, m, last);
      m = _mm512_mask_add_epi64(m, go, m, one);
      m = _mm512_mask_mov_epi64(m, round, wrap);
      finite = static_cast<__mmask8>(go & FiniteOf(a) & FiniteOf(b));
    }
    run.rebased[it] = rebase;
    run.flushed_rebase[it] = static_cast<__mmask8>(moved_rebase & rebase);
    run.flushed_step[it] = static_cast<__mmask8>(moved_step & go);
    ended = static_cast<__mmask8>(ended | stop | (go & ~finite));
    active = finite;
  }
  alignas(64) double out[4][8];
  alignas(64) std::int64_t k_now[8], m_now[8];
  _mm512_store_pd(out[0], a.hi), _mm512_store_pd(out[1], a.lo), _mm512_store_pd(out[2], b.hi);
  _mm512_store_pd(out[3], b.lo), _mm512_store_si512(k_now, k), _mm512_store_si512(m_now, m);
  for (int j = 0; j < 8; ++j) {
    if (!(busy >> j & 1)) continue;
    State& s = lane[j]->s;
    s.a = {out[0][j], out[1][j]}, s.b = {out[2][j], out[3][j]};
    s.k = k_now[j], s.m = m_now[j];
    if (on_zero >> j & 1) s.orbit = zero;
    if (ended >> j & 1) s.alive = false;
  }
}

#undef FX_AVX512

// Lane j's iteration i as the scalar Fill has it.
Entry EntryOf(const LaneRun& run, int i, int j, std::int64_t k, const ReferenceOrbit* zero) {
  return {k,
          (run.on_zero[i] >> j & 1) ? zero : run.orbit[j],
          run.m[i][j],
          {run.a_hi[i][j], run.a_lo[i][j]},
          {run.b_hi[i][j], run.b_lo[i][j]},
          {run.x_hi[i][j], run.x_lo[i][j]},
          {run.y_hi[i][j], run.y_lo[i][j]},
          (run.rebased[i] >> j & 1) != 0,
          (run.flushed_rebase[i] >> j & 1) != 0,
          (run.flushed_step[i] >> j & 1) != 0};
}

}  // namespace

template <bool kCheck>
void PerturbationEngine::DoubleWordTier(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out,
                                        bool lanes, double* last_bounds) const {
  const Tier t{view_.rule, view_.N, bounds_, from_zero_.get()};
  // A pixel's start, as StartOf has it, in double-words, moved on past the
  // iterations the view's series skips (each held to the direct loop in the
  // checking mode), where it skips any.
  auto start = [&](int J, int I, BoundCheck* check) {
    Walk w;
    const Offset& ox = column_[static_cast<size_t>(J)];
    const Offset& oy = row_[static_cast<size_t>(I)];
    double err;
    {
      UpwardRounding up;
      err = ox.dw_err + oy.dw_err;
      const auto at = PlaceOf(ox.dw, oy.dw, err);
      w.s = {at.orbit, at.m, 1, at.a, at.b, at.p, at.q, true};
      w.B = {at.E, 0, at.per_step, 4, 4};
      w.B.PQ = dw::Magnitude(w.s.p) + dw::Magnitude(w.s.q);
    }
    const DoubleWordSkip& skip = *skip_words_.get();
    if (const std::int64_t skipped = skip.skipped(); skipped > 0) {
      const bool closest = view_.rule == DeepRule::kConnset2;
      if (check) HoldSkipped(*check, skip, skipped, *w.s.orbit, w.s.k, w.s.m, ox.dw, oy.dw, err, closest, w.B.M_lo, w.B.M_hi);
      const DoubleWordStart on = skip.At(skipped, ox.dw, oy.dw, err);
      w.s.m = skip.end_index(), w.s.k += skipped;
      w.s.a = on.a, w.s.b = on.b, w.B.E = on.E;
      if (closest) w.B.M_lo = skip.MLow(skipped), w.B.M_hi = skip.MHigh(skipped);
    }
    w.at = w.s.k;
    w.done = !(w.s.k <= view_.N);
    return w;
  };
  auto outcome = [&](const Walk& w) -> PerturbedCount {
    switch (w.turn) {
      case Went::kUndecided:
        return {std::nullopt, w.at};
      case Went::kEscaped:
        return {view_.rule == DeepRule::kFillset11 ? 7 : static_cast<std::int32_t>(w.at)};
      default:
        return StayedCount(view_.rule, view_.N, w.B.M_lo, w.B.M_hi, view_.bits);
    }
  };
  Entry run[kRun];
  IterationPoll poll(poll_);
  if (!lanes || kCheck) {
    for (std::size_t i = 0; i < n; ++i) {
      std::optional<BoundCheck> witness;
      if constexpr (kCheck) witness.emplace(witness_(pixels[i].first, pixels[i].second), pixels[i].first, pixels[i].second);
      BoundCheck* check = kCheck ? &*witness : nullptr;
      Walk w = start(pixels[i].first, pixels[i].second, check);
      while (!w.done) {
        int filled;
        {
          NearestRounding nearest;
          filled = Fill(t, w.s, run);
        }
        UpwardRounding up;
        BoundRun(t, w, run, filled, check);
        poll.Count(filled);
      }
      out[i] = outcome(w);
      if (last_bounds) last_bounds[i] = w.B.E;
    }
    return;
  }
  // In lanes: eight pixels at a time, each at its own reference point; a
  // lane whose pixel ends takes the next.
  std::vector<Walk> walks;
  walks.reserve(n);
  std::vector<Walk*> pool;
  for (std::size_t i = 0; i < n; ++i) {
    walks.push_back(start(pixels[i].first, pixels[i].second, nullptr));
    if (!walks.back().done) pool.push_back(&walks.back());
  }
  LaneRun filled;
  Walk* lane[8] = {};
  __mmask8 busy = 0;
  std::size_t next = 0;
  for (;;) {
    for (int j = 0; j < 8 && next < pool.size(); ++j) {
      if (!(busy >> j & 1)) lane[j] = pool[next++], busy = static_cast<__mmask8>(busy | 1u << j);
    }
    if (busy == 0) break;
    std::int64_t k_first[8] = {};
    for (int j = 0; j < 8; ++j) k_first[j] = (busy >> j & 1) ? lane[j]->s.k : 0;
    {
      NearestRounding nearest;
      FillLanes(t, lane, busy, filled);
    }
    UpwardRounding up;
    for (int j = 0; j < 8; ++j) {
      if (!(busy >> j & 1)) continue;
      for (int i = 0; i < filled.n[j]; ++i) run[i] = EntryOf(filled, i, j, k_first[j] + i, t.from_zero);
      BoundRun(t, *lane[j], run, filled.n[j], nullptr);
      if (lane[j]->done) busy = static_cast<__mmask8>(busy & ~(1u << j));
    }
    poll.Count(kRun);
  }
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = outcome(walks[i]);
    if (last_bounds) last_bounds[i] = walks[i].B.E;
  }
}

template void PerturbationEngine::DoubleWordTier<true>(const std::pair<int, int>*, std::size_t, PerturbedCount*,
                                                       bool, double*) const;
template void PerturbationEngine::DoubleWordTier<false>(const std::pair<int, int>*, std::size_t, PerturbedCount*,
                                                        bool, double*) const;

}  // namespace fx
