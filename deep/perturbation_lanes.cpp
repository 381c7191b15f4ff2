#include "deep/perturbation_lanes.hpp"

// GCC 12 takes the intrinsics' own undefined starting vectors (of gather,
// sqrt, reduce) for values used before they are set.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "deep/bound_terms.hpp"
#include "deep/perturbation.hpp"
#include "deep/upward_rounding.hpp"

namespace fx {

namespace {

using F = bound::Format<double>;

// The lanes' state: each lane one pixel's, as the scalar loop keeps it.
struct Lanes {
  __m512d a, b, E, p, q, pq, per_step, M_lo, M_hi;
  __m512i idx, last, k;
  __mmask8 busy;
  __mmask8 escaped, undecided, stayed;  // how the lanes that ended did
  int pixel[8];
};

inline __m512d Abs(__m512d v) { return _mm512_abs_pd(v); }

}  // namespace

// The scalar loop's start of a pixel, put into lane j.
static void Take(const LaneView& v, Lanes& L, int j, int J, int I) {
  alignas(64) double a[8], b[8], E[8], p[8], q[8], pq[8], s[8], lo[8], hi[8];
  alignas(64) std::int64_t idx[8], last[8], k[8];
  _mm512_store_pd(a, L.a), _mm512_store_pd(b, L.b), _mm512_store_pd(E, L.E), _mm512_store_pd(p, L.p);
  _mm512_store_pd(q, L.q), _mm512_store_pd(pq, L.pq), _mm512_store_pd(s, L.per_step), _mm512_store_pd(lo, L.M_lo), _mm512_store_pd(hi, L.M_hi);
  _mm512_store_si512(idx, L.idx), _mm512_store_si512(last, L.last), _mm512_store_si512(k, L.k);
  const OffsetIn<double>& ox = v.column[J].narrow;
  const OffsetIn<double>& oy = v.row[I].narrow;
  double offset_err, both_roundings;
  {
    UpwardRounding up;
    offset_err = ox.err + oy.err;
    both_roundings = 2 * v.bounds.step_rounding;
  }
  a[j] = 0, b[j] = 0, E[j] = 0, p[j] = 0, q[j] = 0, s[j] = both_roundings;
  idx[j] = 0, last[j] = v.zero_last;
  if (v.rule == DeepRule::kConnset5 || v.rule == DeepRule::kConnset2) {
    p[j] = ox.d, q[j] = oy.d;
    s[j] = offset_err + both_roundings;
    if (v.rule == DeepRule::kConnset2) idx[j] = 1, a[j] = p[j], b[j] = q[j], E[j] = offset_err;
  } else {
    idx[j] = v.start_first, last[j] = v.start_last;
    a[j] = ox.d, b[j] = oy.d, E[j] = offset_err;
  }
  lo[j] = 4, hi[j] = 4, k[j] = 1;
  {
    UpwardRounding up;
    pq[j] = bound::StepRoundingOfOffset(p[j], q[j]);
  }
  L.a = _mm512_load_pd(a), L.b = _mm512_load_pd(b), L.E = _mm512_load_pd(E), L.p = _mm512_load_pd(p);
  L.q = _mm512_load_pd(q), L.pq = _mm512_load_pd(pq), L.per_step = _mm512_load_pd(s), L.M_lo = _mm512_load_pd(lo), L.M_hi = _mm512_load_pd(hi);
  L.idx = _mm512_load_si512(idx), L.last = _mm512_load_si512(last), L.k = _mm512_load_si512(k);
}

// The scalar loop's end of lane j's pixel, with the rounding to nearest:
// escaped at k, stayed (connset2: from its M's bounds), or undecided at k.
static void Finish(const LaneView& v, const Lanes& L, int j, PerturbedCount& out, bool escaped, bool undecided) {
  alignas(64) std::int64_t k[8];
  alignas(64) double lo[8], hi[8];
  _mm512_store_si512(k, L.k), _mm512_store_pd(lo, L.M_lo), _mm512_store_pd(hi, L.M_hi);
  if (undecided) {
    out = {std::nullopt, k[j]};
  } else if (escaped) {
    out = {v.rule == DeepRule::kFillset11 ? 7 : static_cast<std::int32_t>(k[j])};
  } else {
    out = StayedCount(v.rule, v.N, lo[j], hi[j], v.bits);
  }
}

namespace {

// The constants of a view's iteration, in every lane.
struct LaneConstants {
  __m512d ulp, four_ulps, stay_limit, escape_limit, grow2, shrink2, zero, two;
  __m512i one, three, N, zero_last;
  const double* base;
  bool closest;
};

// One iteration of every busy lane, as the scalar loop takes it; true when
// a lane ended (its masks say how), which leaves the step to the others.
bool Iterate(const LaneConstants& c, Lanes& L) {
  const __m512d zero = c.zero;
  const __m512i at = _mm512_mullo_epi64(L.idx, c.three);
  const __m512d X = _mm512_i64gather_pd(at, c.base, 8);
  const __m512d Y = _mm512_i64gather_pd(at, c.base + 1, 8);
  const __m512d r = _mm512_i64gather_pd(at, c.base + 2, 8);
  // ReadPointOf, LengthUp
  const __m512d x = _mm512_add_pd(X, L.a), y = _mm512_add_pd(Y, L.b);
  const __m512d w = _mm512_add_pd(r, _mm512_mul_pd(c.ulp, _mm512_add_pd(Abs(x), Abs(y))));
  const __m512d Et = _mm512_add_pd(L.E, w);
  const __m512d S = _mm512_add_pd(_mm512_mul_pd(x, x), _mm512_mul_pd(y, y));
  const __m512d h = _mm512_sqrt_pd(S);
  // SurelyStays, else SurelyEscapes
  const __m512d hEt = _mm512_add_pd(h, Et);
  const __mmask8 stays = _mm512_mask_cmp_pd_mask(L.busy, hEt, c.stay_limit, _CMP_LE_OQ);
  const __mmask8 rest = static_cast<__mmask8>(L.busy & ~stays);
  L.escaped = 0, L.undecided = 0;
  if (rest != 0) {
    const __m512d t = _mm512_add_pd(c.escape_limit, Et);
    const __m512d down = _mm512_sub_pd(
        zero, _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(zero, x), x), _mm512_mul_pd(_mm512_sub_pd(zero, y), y)));
    L.escaped = _mm512_mask_cmp_pd_mask(rest, down, _mm512_mul_pd(t, t), _CMP_GT_OQ);
    L.undecided = static_cast<__mmask8>(rest & ~L.escaped);
  }
  if (c.closest) {
    // SquareUpper, SquareLower
    const __m512d hi = _mm512_mul_pd(_mm512_mul_pd(hEt, hEt), c.grow2);
    const __m512d down = _mm512_sub_pd(
        zero, _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(zero, x), x), _mm512_mul_pd(_mm512_sub_pd(zero, y), y)));
    const __m512d l = _mm512_sqrt_pd(down);
    const __m512d l_down = _mm512_sub_pd(zero, _mm512_sub_pd(_mm512_mul_pd(c.ulp, l), l));
    const __m512d d = _mm512_sub_pd(zero, _mm512_sub_pd(Et, l_down));
    const __mmask8 positive = _mm512_cmp_pd_mask(d, zero, _CMP_GT_OQ);
    const __m512d lo = _mm512_maskz_mov_pd(
        positive, _mm512_sub_pd(zero, _mm512_mul_pd(_mm512_mul_pd(_mm512_sub_pd(zero, d), d), c.shrink2)));
    // std::min(M, v): v where v < M, else M.
    L.M_hi = _mm512_mask_mov_pd(L.M_hi, _mm512_mask_cmp_pd_mask(stays, hi, L.M_hi, _CMP_LT_OQ), hi);
    L.M_lo = _mm512_mask_mov_pd(L.M_lo, _mm512_mask_cmp_pd_mask(stays, lo, L.M_lo, _CMP_LT_OQ), lo);
  }
  L.stayed = _mm512_mask_cmpeq_epi64_mask(stays, L.k, c.N);
  // The lanes that go on take their step.
  const __mmask8 go = static_cast<__mmask8>(stays & ~L.stayed);
  // The rebase, where a pixel's point is nearer 0 than its difference or
  // its reference ends.
  __m512d hw = _mm512_add_pd(h, w);
  const __m512d D = _mm512_add_pd(_mm512_mul_pd(L.a, L.a), _mm512_mul_pd(L.b, L.b));
  const __mmask8 rebase =
      static_cast<__mmask8>(go & (_mm512_cmpeq_epi64_mask(L.idx, L.last) | _mm512_cmp_pd_mask(S, D, _CMP_LT_OQ)));
  __m512d Xs = X, Ys = Y, rs = r;
  if (rebase != 0) {
    L.a = _mm512_mask_mov_pd(L.a, rebase, x);
    L.b = _mm512_mask_mov_pd(L.b, rebase, y);
    L.E = _mm512_mask_mov_pd(L.E, rebase, Et);
    L.idx = _mm512_mask_mov_epi64(L.idx, rebase, _mm512_setzero_si512());
    L.last = _mm512_mask_mov_epi64(L.last, rebase, c.zero_last);
    Xs = _mm512_mask_mov_pd(Xs, rebase, zero);
    Ys = _mm512_mask_mov_pd(Ys, rebase, zero);
    rs = _mm512_mask_mov_pd(rs, rebase, zero);
    hw = _mm512_mask_mov_pd(hw, rebase, h);
  }
  // StepDelta
  const __m512d a = L.a, b = L.b;
  const __m512d s = _mm512_add_pd(_mm512_add_pd(Xs, Xs), a);
  const __m512d t = _mm512_add_pd(_mm512_add_pd(Ys, Ys), b);
  const __m512d x3 = _mm512_sub_pd(_mm512_mul_pd(s, a), _mm512_mul_pd(t, b));
  const __m512d y3 = _mm512_add_pd(_mm512_mul_pd(s, b), _mm512_mul_pd(t, a));
  const __m512d ab = _mm512_add_pd(Abs(a), Abs(b));
  const __m512d Q = _mm512_mul_pd(_mm512_add_pd(Abs(s), Abs(t)), ab);
  const __m512d a1 = _mm512_add_pd(x3, L.p), b1 = _mm512_add_pd(y3, L.q);
  const __m512d H = _mm512_add_pd(_mm512_mul_pd(c.four_ulps, Q), L.pq);
  // GrownBound
  const __m512d grown =
      _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(_mm512_mul_pd(c.two, hw), L.E), L.E), H),
                    _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(c.two, rs), ab), L.per_step));
  L.E = _mm512_mask_mov_pd(L.E, go, grown);
  L.a = _mm512_mask_mov_pd(L.a, go, a1);
  L.b = _mm512_mask_mov_pd(L.b, go, b1);
  L.idx = _mm512_mask_add_epi64(L.idx, go, L.idx, c.one);
  L.k = _mm512_mask_add_epi64(L.k, go, L.k, c.one);
  return go != L.busy;
}

}  // namespace

// Two groups of eight lanes in turn, so that each one's chain of
// operations waits less for its own results.
void PerturbedLanes(const LaneView& v, const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out) {
  if (n == 0) return;
  const std::int64_t N = v.N;
  if (N < 1) {  // no iteration at all: every pixel as it starts
    for (std::size_t i = 0; i < n; ++i) out[i] = StayedCount(v.rule, N, 4, 4, v.bits);
    return;
  }
  Lanes groups[2];
  std::size_t next = 0;
  for (Lanes& L : groups) {
    L.a = L.b = L.E = L.p = L.q = L.pq = L.per_step = L.M_lo = L.M_hi = _mm512_setzero_pd();
    L.idx = L.last = L.k = _mm512_setzero_si512();
    L.busy = L.escaped = L.undecided = L.stayed = 0;
    for (int j = 0; j < 8 && next < n; ++j, ++next) {
      Take(v, L, j, pixels[next].first, pixels[next].second);
      L.pixel[j] = static_cast<int>(next);
      L.busy |= static_cast<__mmask8>(1u << j);
    }
  }
  const LaneConstants c{_mm512_set1_pd(F::kUlp),
                        _mm512_set1_pd(F::kFourUlps),
                        _mm512_set1_pd(v.bounds.stay_limit),
                        _mm512_set1_pd(v.bounds.escape_limit),
                        _mm512_set1_pd(v.bounds.grow2),
                        _mm512_set1_pd(v.bounds.shrink2),
                        _mm512_setzero_pd(),
                        _mm512_set1_pd(2),
                        _mm512_set1_epi64(1),
                        _mm512_set1_epi64(3),
                        _mm512_set1_epi64(N),
                        _mm512_set1_epi64(v.zero_last),
                        &v.points[0].X,
                        v.rule == DeepRule::kConnset2};
  while (groups[0].busy != 0 || groups[1].busy != 0) {
    {
      UpwardRounding up;
      for (;;) {
        const bool ended0 = Iterate(c, groups[0]);
        const bool ended1 = Iterate(c, groups[1]);
        if (ended0 || ended1) break;
      }
    }
    // Finish the lanes that ended, and give each the next pixel.
    for (Lanes& L : groups) {
      const __mmask8 ended = static_cast<__mmask8>(L.escaped | L.undecided | L.stayed);
      for (int j = 0; j < 8; ++j) {
        if (!(ended >> j & 1)) continue;
        Finish(v, L, j, out[L.pixel[j]], L.escaped >> j & 1, L.undecided >> j & 1);
        if (next < n) {
          Take(v, L, j, pixels[next].first, pixels[next].second);
          L.pixel[j] = static_cast<int>(next++);
        } else {
          L.busy = static_cast<__mmask8>(L.busy & ~(1u << j));
        }
      }
      L.escaped = L.undecided = L.stayed = 0;
    }
  }
}

}  // namespace fx
