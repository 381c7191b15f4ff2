#include "deep/perturbation_lanes.hpp"

// GCC 12 takes the intrinsics' own undefined starting vectors (of gather,
// sqrt, reduce) for values used before they are set.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/orbit/upward_rounding.hpp"
#include "deep/stretch_table.hpp"

namespace fx {
namespace {

using F = bound::Format<double>;

// A lane group: each lane one pixel's difference, bound and terms, as the
// scalar loop keeps them; the reference and its index the group's. Lane j
// is at iteration k0[j] + t, t the group's steps since it was taken, and
// the first lane to reach N does so at t = t_stop.
struct Lanes {
  __m512d a, b, E, p, q, pq, per_step, M_lo, M_hi;
  const ReferenceOrbit* orbit;
  const StretchTable* stretches;  // the orbit's, or null
  std::int64_t m, t, t_stop, t_trap;
  std::int64_t k0[8];
  std::int64_t stretched[8];
  __mmask8 busy;
  __mmask8 escaped, undecided, stayed, leave;  // how the lanes that ended did
  std::size_t pixel[8];
};

// The steps until the first busy lane's iteration is N.
std::int64_t StopOf(const Lanes& L, std::int64_t N) {
  std::int64_t stop = INT64_MAX;
  for (int j = 0; j < 8; ++j) {
    if (L.busy >> j & 1) stop = std::min(stop, N - L.k0[j]);
  }
  return stop;
}

// The steps from the group's t until the first busy lane's iteration is
// one at which the scalar loop tries a trap (PerturbationEngine::
// TrapTriedAt, after the lane's k now): there the lanes leave, as they
// leave before a rebase.
std::int64_t TrapStopOf(const Lanes& L) {
  std::int64_t stop = INT64_MAX;
  for (int j = 0; j < 8; ++j) {
    if (!(L.busy >> j & 1)) continue;
    const std::int64_t k = L.k0[j] + L.t;
    stop = std::min(stop, L.t + (PerturbationEngine::NextTrapTry(k) - k));
  }
  return stop;
}

inline __m512d Abs(__m512d v) { return _mm512_abs_pd(v); }

// The constants of a view's iteration, in every lane.
struct LaneConstants {
  __m512d ulp, four_ulps, stay_limit, escape_limit, grow2, shrink2, zero, two, per_square, per_constant;
  std::int64_t N;
  bool closest;
};

inline double Lane(__m512d v, int j) {
  alignas(64) double d[8];
  _mm512_store_pd(d, v);
  return d[j];
}

// A group of up to eight pixels from starts[next] on, which start on one
// reference point.
void Take(Lanes& L, const LaneView& v, const PixelState<double>* starts, std::size_t n, std::size_t& next,
          std::int64_t N) {
  alignas(64) double a[8] = {}, b[8] = {}, E[8] = {}, p[8] = {}, q[8] = {}, pq[8] = {}, s[8] = {}, lo[8] = {},
                     hi[8] = {};
  L.busy = 0;
  L.orbit = starts[next].orbit, L.m = starts[next].m, L.t = 0;
  L.stretches = L.orbit == v.zero_orbit ? v.zero_stretches : v.start_stretches;
  for (int j = 0; j < 8 && next < n; ++j, ++next) {
    const PixelState<double>& st = starts[next];
    if (st.orbit != L.orbit || st.m != L.m) break;
    a[j] = st.a, b[j] = st.b, E[j] = st.E, p[j] = st.p, q[j] = st.q, pq[j] = st.pq, s[j] = st.per_step;
    lo[j] = st.M_lo, hi[j] = st.M_hi;
    L.k0[j] = st.k;
    L.stretched[j] = st.stretched;
    L.pixel[j] = next;
    L.busy = static_cast<__mmask8>(L.busy | 1u << j);
  }
  L.t_stop = StopOf(L, N);
  L.t_trap = TrapStopOf(L);
  L.a = _mm512_load_pd(a), L.b = _mm512_load_pd(b), L.E = _mm512_load_pd(E), L.p = _mm512_load_pd(p);
  L.q = _mm512_load_pd(q), L.pq = _mm512_load_pd(pq), L.per_step = _mm512_load_pd(s);
  L.M_lo = _mm512_load_pd(lo), L.M_hi = _mm512_load_pd(hi);
  L.escaped = L.undecided = L.stayed = L.leave = 0;
}

// One iteration of every busy lane, as the scalar loop takes it; true when
// a lane ended or leaves (its masks say which), which leaves the step to
// the others.
[[gnu::always_inline]] inline bool Iterate(const LaneConstants& c, Lanes& L) {
  const __m512d zero = c.zero;
  L.escaped = 0, L.undecided = 0, L.stayed = 0, L.leave = 0;
  // Where the scalar loop would take a stretch before this iteration (its
  // box holds dr = |δ| + E, as LengthUp has it, and N leaves room for the
  // shortest), the lane leaves as it is.
  if (L.stretches != nullptr && L.stretches->Starts(L.m)) {
    const Stretch& s = L.stretches->At(StretchTable::kLowestLevel, L.m);
    const __m512d dr = _mm512_add_pd(_mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(L.a, L.a), _mm512_mul_pd(L.b, L.b))), L.E);
    __mmask8 room = 0;
    for (int j = 0; j < 8; ++j) {
      if (c.N - (L.k0[j] + L.t) >= (std::int64_t{1} << StretchTable::kLowestLevel)) room = static_cast<__mmask8>(room | 1u << j);
    }
    L.leave = _mm512_mask_cmp_pd_mask(static_cast<__mmask8>(L.busy & room), dr, _mm512_set1_pd(s.R), _CMP_LE_OQ);
    if (L.leave == L.busy) return true;
  }
  const __mmask8 busy = static_cast<__mmask8>(L.busy & ~L.leave);
  const ReferencePoint<double>& P = L.orbit->At<double>(L.m);
  const __m512d X = _mm512_set1_pd(P.X), Y = _mm512_set1_pd(P.Y), r = _mm512_set1_pd(P.r), g = _mm512_set1_pd(P.g);
  // ReadPointOf, LengthUp
  const __m512d x = _mm512_add_pd(X, L.a), y = _mm512_add_pd(Y, L.b);
  const __m512d w = _mm512_add_pd(r, _mm512_mul_pd(c.ulp, _mm512_add_pd(Abs(x), Abs(y))));
  const __m512d Et = _mm512_add_pd(L.E, w);
  const __m512d S = _mm512_add_pd(_mm512_mul_pd(x, x), _mm512_mul_pd(y, y));
  const __m512d h = _mm512_sqrt_pd(S);
  // SurelyStays, else SurelyEscapes
  const __m512d hEt = _mm512_add_pd(h, Et);
  const __mmask8 stays = _mm512_mask_cmp_pd_mask(busy, hEt, c.stay_limit, _CMP_LE_OQ);
  const __mmask8 rest = static_cast<__mmask8>(busy & ~stays);
  if (rest != 0) {
    const __m512d t = _mm512_add_pd(c.escape_limit, Et);
    const __m512d down = _mm512_sub_pd(
        zero, _mm512_add_pd(_mm512_mul_pd(_mm512_sub_pd(zero, x), x), _mm512_mul_pd(_mm512_sub_pd(zero, y), y)));
    L.escaped = _mm512_mask_cmp_pd_mask(rest, down, _mm512_mul_pd(t, t), _CMP_GT_OQ);
    L.undecided = static_cast<__mmask8>(rest & ~L.escaped);
  }
  __mmask8 go = stays;
  if (L.t == L.t_stop) {  // the lanes at iteration N stay, and end
    __mmask8 at_N = 0;
    for (int j = 0; j < 8; ++j) {
      if (L.k0[j] + L.t == c.N) at_N = static_cast<__mmask8>(at_N | 1u << j);
    }
    L.stayed = static_cast<__mmask8>(stays & at_N);
    go = static_cast<__mmask8>(stays & ~at_N);
  }
  // Where the scalar loop rebases, or tries a trap, the lane leaves as it
  // was before this iteration (its M not yet updated): the scalar loop
  // takes it on.
  __mmask8 rebase = 0;
  if (go != 0) {
    if (L.orbit->EndsAt(L.m) || L.t == L.t_trap) {
      rebase = go;
    } else {
      const __m512d D = _mm512_add_pd(_mm512_mul_pd(L.a, L.a), _mm512_mul_pd(L.b, L.b));
      rebase = _mm512_mask_cmp_pd_mask(go, S, D, _CMP_LT_OQ);
    }
    go = static_cast<__mmask8>(go & ~rebase);
  }
  L.leave = static_cast<__mmask8>(L.leave | rebase);
  if (c.closest) {
    // SquareUpper, SquareLower, where the test stayed and the lane stays.
    const __mmask8 keep = static_cast<__mmask8>(stays & ~rebase);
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
    L.M_hi = _mm512_mask_mov_pd(L.M_hi, _mm512_mask_cmp_pd_mask(keep, hi, L.M_hi, _CMP_LT_OQ), hi);
    L.M_lo = _mm512_mask_mov_pd(L.M_lo, _mm512_mask_cmp_pd_mask(keep, lo, L.M_lo, _CMP_LT_OQ), lo);
  }
  if (go != 0) {
    // StepDelta, |Z + δ| ≤ h + w
    const __m512d hw = _mm512_add_pd(h, w);
    const __m512d a = L.a, b = L.b;
    const __m512d s = _mm512_add_pd(_mm512_add_pd(X, X), a);
    const __m512d t = _mm512_add_pd(_mm512_add_pd(Y, Y), b);
    const __m512d x3 = _mm512_sub_pd(_mm512_mul_pd(s, a), _mm512_mul_pd(t, b));
    const __m512d y3 = _mm512_add_pd(_mm512_mul_pd(s, b), _mm512_mul_pd(t, a));
    const __m512d ab = _mm512_add_pd(Abs(a), Abs(b));
    const __m512d Q = _mm512_mul_pd(_mm512_add_pd(Abs(s), Abs(t)), ab);
    const __m512d a1 = _mm512_add_pd(x3, L.p), b1 = _mm512_add_pd(y3, L.q);
    const __m512d H = _mm512_add_pd(_mm512_mul_pd(c.four_ulps, Q), L.pq);
    // OwnRounding, GrownBound
    const __m512d own =
        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(c.per_square, _mm512_mul_pd(hEt, hEt)), c.per_constant), g);
    const __m512d grown =
        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(_mm512_mul_pd(c.two, hw), L.E), L.E), H),
                      _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(c.two, r), ab), _mm512_add_pd(L.per_step, own)));
    L.E = _mm512_mask_mov_pd(L.E, go, grown);
    L.a = _mm512_mask_mov_pd(L.a, go, a1);
    L.b = _mm512_mask_mov_pd(L.b, go, b1);
  }
  if (go != L.busy) return true;
  L.m = L.orbit->After(L.m), ++L.t;
  return false;
}

}  // namespace

// Two groups of eight lanes in turn, so that each one's chain of
// operations waits less for its own results.
void PerturbedLanes(const LaneView& v, const PixelState<double>* starts, std::size_t n, PerturbedCount* out,
                    std::vector<std::pair<std::size_t, PixelState<double>>>& left) {
  if (n == 0) return;
  // A pixel past N takes no iteration at all: it ends as it starts.
  if (std::any_of(starts, starts + n, [&](const PixelState<double>& s) { return s.k > v.N; })) {
    std::vector<std::size_t> kept;
    std::vector<PixelState<double>> taken;
    for (std::size_t i = 0; i < n; ++i) {
      if (starts[i].k > v.N) {
        out[i] = StayedCount(v.rule, v.N, starts[i].M_lo, starts[i].M_hi, v.bits);
        out[i].stretched = starts[i].stretched;
      } else {
        kept.push_back(i), taken.push_back(starts[i]);
      }
    }
    std::vector<PerturbedCount> got(kept.size());
    std::vector<std::pair<std::size_t, PixelState<double>>> went;
    if (!kept.empty()) PerturbedLanes(v, taken.data(), taken.size(), got.data(), went);
    for (std::size_t i = 0; i < kept.size(); ++i) out[kept[i]] = got[i];
    for (auto& [i, state] : went) left.emplace_back(kept[i], state);
    return;
  }
  const LaneConstants c{_mm512_set1_pd(F::kUlp),
                        _mm512_set1_pd(F::kFourUlps),
                        _mm512_set1_pd(v.bounds.stay_limit),
                        _mm512_set1_pd(v.bounds.escape_limit),
                        _mm512_set1_pd(v.bounds.grow2),
                        _mm512_set1_pd(v.bounds.shrink2),
                        _mm512_setzero_pd(),
                        _mm512_set1_pd(2),
                        _mm512_set1_pd(v.bounds.per_square),
                        _mm512_set1_pd(v.bounds.per_constant),
                        v.N,
                        v.rule == DeepRule::kConnset2};
  Lanes groups[2];
  std::size_t next = 0;
  for (Lanes& L : groups) {
    L.busy = L.escaped = L.undecided = L.stayed = L.leave = 0;
    if (next < n) Take(L, v, starts, n, next, v.N);
  }
  UpwardRounding up;
  IterationPoll poll(*v.poll);
  while (groups[0].busy != 0 || groups[1].busy != 0) {
    for (;;) {
      const bool ended0 = groups[0].busy != 0 && Iterate(c, groups[0]);
      const bool ended1 = groups[1].busy != 0 && Iterate(c, groups[1]);
      if (ended0 || ended1) break;
      poll.Count(1);
    }
    // Finish the lanes that ended, hand on those that leave, and once a
    // group has none left, give it the next pixels.
    for (Lanes& L : groups) {
      const __mmask8 ended = static_cast<__mmask8>(L.escaped | L.undecided | L.stayed | L.leave);
      for (int j = 0; j < 8; ++j) {
        if (!(ended >> j & 1)) continue;
        PerturbedCount& o = out[L.pixel[j]];
        const std::int64_t k = L.k0[j] + L.t;
        if (L.leave >> j & 1) {
          left.emplace_back(L.pixel[j],
                            PixelState<double>{L.orbit, L.m, k, Lane(L.a, j), Lane(L.b, j), Lane(L.E, j),
                                               Lane(L.p, j), Lane(L.q, j), Lane(L.pq, j), Lane(L.per_step, j),
                                               Lane(L.M_lo, j), Lane(L.M_hi, j), L.stretched[j]});
          continue;
        } else if (L.undecided >> j & 1) {
          o = {std::nullopt, k};
        } else if (L.escaped >> j & 1) {
          o = {v.rule == DeepRule::kFillset11 ? 7 : static_cast<std::int32_t>(k)};
        } else if (v.rule == DeepRule::kConnset2) {
          NearestRounding nearest;  // as the scalar loop's outcome has it
          o = StayedCount(v.rule, v.N, Lane(L.M_lo, j), Lane(L.M_hi, j), v.bits);
        } else {
          o = {0};
        }
        o.stretched = L.stretched[j];
      }
      if (ended == 0) continue;  // went on: its index and iteration moved on in Iterate
      L.busy = static_cast<__mmask8>(L.busy & ~ended);
      if (L.busy != 0) {
        L.m = L.orbit->After(L.m), ++L.t;  // the others took their step
        L.t_stop = StopOf(L, v.N);
        L.t_trap = TrapStopOf(L);
      } else if (next < n) {
        Take(L, v, starts, n, next, v.N);
      }
      L.escaped = L.undecided = L.stayed = L.leave = 0;
    }
  }
}

}  // namespace fx
