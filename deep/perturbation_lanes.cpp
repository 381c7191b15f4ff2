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

// A lane group: each lane one pixel's difference, bound and terms, its
// reference index, iteration and the iteration of its next trap try, as
// the scalar loop keeps them; the reference the group's.
struct Lanes {
  __m512d a, b, E, p, q, pq, per_step, M_lo, M_hi;
  __m512i m, k, next_trap;
  __m512i last, wraps_to;  // the reference's, in every lane
  const ReferenceOrbit* orbit;
  const StretchTable* stretches;  // the orbit's, or null
  // Whether every busy lane is at index m_all: then one reference point
  // is read for all of them.
  bool together;
  std::int64_t m_all;
  alignas(64) double p_of[8], q_of[8], pq_of[8], per_step_of[8];  // the lanes' own terms, for the stretches
  std::int64_t stretched[8];
  __mmask8 busy;
  __mmask8 escaped, undecided, stayed, leave, trap_owed;  // how the lanes that ended did
  std::size_t pixel[8];
};

// Where the busy lanes are at one index, `together` and that index.
void Regroup(Lanes& L) {
  if (L.busy == 0) return;
  alignas(64) std::int64_t m[8];
  _mm512_store_si512(m, L.m);
  L.m_all = m[__builtin_ctz(L.busy)];
  L.together = _mm512_mask_cmpneq_epi64_mask(L.busy, L.m, _mm512_set1_epi64(L.m_all)) == 0;
}

inline __m512d Abs(__m512d v) { return _mm512_abs_pd(v); }

// The constants of a view's iteration, in every lane.
struct LaneConstants {
  __m512d ulp, four_ulps, stay_limit, escape_limit, grow2, shrink2, zero, two, per_square, per_constant;
  __m512i N_all, one;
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
void Take(Lanes& L, const LaneView& v, const PixelState<double>* starts, std::size_t n, std::size_t& next) {
  alignas(64) double a[8] = {}, b[8] = {}, E[8] = {}, lo[8] = {}, hi[8] = {};
  alignas(64) std::int64_t k[8] = {}, trap[8] = {};
  L.busy = 0;
  L.orbit = starts[next].orbit, L.m_all = starts[next].m, L.together = true;
  L.stretches = L.orbit == v.zero_orbit ? v.zero_stretches : v.start_stretches;
  L.last = _mm512_set1_epi64(L.orbit->last()), L.wraps_to = _mm512_set1_epi64(L.orbit->wraps_to());
  for (int j = 0; j < 8; ++j) L.p_of[j] = L.q_of[j] = L.pq_of[j] = L.per_step_of[j] = 0;
  for (int j = 0; j < 8 && next < n; ++j, ++next) {
    const PixelState<double>& st = starts[next];
    if (st.orbit != L.orbit || st.m != L.m_all) break;
    a[j] = st.a, b[j] = st.b, E[j] = st.E, lo[j] = st.M_lo, hi[j] = st.M_hi;
    L.p_of[j] = st.p, L.q_of[j] = st.q, L.pq_of[j] = st.pq, L.per_step_of[j] = st.per_step;
    // The scalar loop's next try after its start (none is owed there).
    k[j] = st.k, trap[j] = PerturbationEngine::NextTrapTry(st.k);
    L.stretched[j] = st.stretched;
    L.pixel[j] = next;
    L.busy = static_cast<__mmask8>(L.busy | 1u << j);
  }
  L.a = _mm512_load_pd(a), L.b = _mm512_load_pd(b), L.E = _mm512_load_pd(E);
  L.p = _mm512_load_pd(L.p_of), L.q = _mm512_load_pd(L.q_of), L.pq = _mm512_load_pd(L.pq_of);
  L.per_step = _mm512_load_pd(L.per_step_of);
  L.M_lo = _mm512_load_pd(lo), L.M_hi = _mm512_load_pd(hi);
  L.m = _mm512_set1_epi64(L.m_all), L.k = _mm512_load_si512(k), L.next_trap = _mm512_load_si512(trap);
  L.escaped = L.undecided = L.stayed = L.leave = L.trap_owed = 0;
}

// The lanes in `take`, each of which the scalar loop moves by a stretch
// before this iteration's test, moved by it and by each one after it
// through the scalar loop's own function, in its order; a lane whose
// stretch reaches its next trap try is owed one there, and leaves. With the
// rounding upward.
[[gnu::noinline]] void TakeStretches(const LaneConstants& c, Lanes& L, __mmask8 take) {
  alignas(64) double a[8], b[8], E[8], lo[8], hi[8];
  alignas(64) std::int64_t m[8], k[8], trap[8];
  _mm512_store_pd(a, L.a), _mm512_store_pd(b, L.b), _mm512_store_pd(E, L.E);
  _mm512_store_pd(lo, L.M_lo), _mm512_store_pd(hi, L.M_hi);
  _mm512_store_si512(m, L.m), _mm512_store_si512(k, L.k), _mm512_store_si512(trap, L.next_trap);
  for (int j = 0; j < 8; ++j) {
    if (!(take >> j & 1)) continue;
    PixelState<double> s{L.orbit,    m[j],          k[j],  a[j],  b[j],          E[j], L.p_of[j],
                         L.q_of[j], L.pq_of[j], L.per_step_of[j], lo[j], hi[j], L.stretched[j]};
    while (TakeLongestStretch(*L.stretches, c.N, c.closest, s)) {
      if (s.k >= trap[j]) {
        L.trap_owed = static_cast<__mmask8>(L.trap_owed | 1u << j);
        break;
      }
    }
    a[j] = s.a, b[j] = s.b, E[j] = s.E, lo[j] = s.M_lo, hi[j] = s.M_hi;
    m[j] = s.m, k[j] = s.k, L.stretched[j] = s.stretched;
  }
  L.a = _mm512_load_pd(a), L.b = _mm512_load_pd(b), L.E = _mm512_load_pd(E);
  L.M_lo = _mm512_load_pd(lo), L.M_hi = _mm512_load_pd(hi);
  L.m = _mm512_load_si512(m), L.k = _mm512_load_si512(k);
}

// Where a reference point's fields lie, for the gathers: ReferencePoint<double>
// is four doubles.
static_assert(sizeof(ReferencePoint<double>) == 4 * sizeof(double) && offsetof(ReferencePoint<double>, Y) == 8 &&
              offsetof(ReferencePoint<double>, r) == 16 && offsetof(ReferencePoint<double>, g) == 24);
static_assert(sizeof(Stretch) % sizeof(double) == 0 && offsetof(Stretch, R) == 0);

// Field `field` (in doubles) of the points at the lanes' indices in `at`
// (in doubles from the first point); 0 in the lanes outside `in`.
inline __m512d Gathered(__mmask8 in, __m512i at, const double* first, int field) {
  return _mm512_mask_i64gather_pd(_mm512_setzero_pd(), in, at, first + field, 8);
}

// One iteration of every busy lane, as the scalar loop takes it: the
// stretches it would take first, then the test and the step; true when a
// lane ended or leaves (its masks say which).
[[gnu::always_inline]] inline bool Iterate(const LaneConstants& c, Lanes& L) {
  const __m512d zero = c.zero;
  L.escaped = 0, L.undecided = 0, L.stayed = 0, L.leave = 0;
  // A lane owed a trap try before this test leaves as it is.
  L.trap_owed = _mm512_mask_cmpge_epi64_mask(L.busy, L.k, L.next_trap);
  __mmask8 busy = static_cast<__mmask8>(L.busy & ~L.trap_owed);
  // The lanes the scalar loop would move by a stretch: at an index where
  // one starts (StretchTable::Starts), with room for the shortest before
  // N and dr = |δ| + E (LengthUp) inside its box, exactly what makes
  // StretchTable::Longest find one.
  if (L.stretches != nullptr && busy != 0) {
    __mmask8 at = 0;
    __m512d R = zero;
    if (L.together) {
      if (L.stretches->Starts(L.m_all)) {
        at = busy;
        R = _mm512_set1_pd(L.stretches->At(StretchTable::kLowestLevel, L.m_all).R);
      }
    } else {
      const __m512i u = _mm512_sub_epi64(L.m, c.one);
      at = _mm512_mask_testn_epi64_mask(busy, u, _mm512_set1_epi64((std::int64_t{1} << StretchTable::kLowestLevel) - 1));
      if (at != 0) {
        const __m512i i = _mm512_srli_epi64(u, StretchTable::kLowestLevel);
        at = _mm512_mask_cmplt_epu64_mask(at, i, _mm512_set1_epi64(static_cast<std::int64_t>(L.stretches->LowestCount())));
        if (at != 0) {
          R = Gathered(at, i, L.stretches->LowestRadii(), 0);
        }
      }
    }
    if (at != 0) {
      const __mmask8 room = _mm512_mask_cmple_epi64_mask(
          at, L.k, _mm512_set1_epi64(c.N - (std::int64_t{1} << StretchTable::kLowestLevel)));
      const __m512d dr =
          _mm512_add_pd(_mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(L.a, L.a), _mm512_mul_pd(L.b, L.b))), L.E);
      const __mmask8 take = _mm512_mask_cmp_pd_mask(room, dr, R, _CMP_LE_OQ);
      if (take != 0) {
        TakeStretches(c, L, take);
        busy = static_cast<__mmask8>(L.busy & ~L.trap_owed);
        const __mmask8 kept = L.busy;
        L.busy = busy;
        Regroup(L);
        L.busy = kept;
      }
    }
  }
  if (busy == 0) {
    L.leave = L.trap_owed;
    return true;
  }
  __m512d X, Y, r, g;
  if (L.together) {
    const ReferencePoint<double>& P = L.orbit->At<double>(L.m_all);
    X = _mm512_set1_pd(P.X), Y = _mm512_set1_pd(P.Y), r = _mm512_set1_pd(P.r), g = _mm512_set1_pd(P.g);
  } else {
    const double* first = &L.orbit->At<double>(0).X;
    const __m512i at = _mm512_slli_epi64(L.m, 2);
    X = Gathered(busy, at, first, 0), Y = Gathered(busy, at, first, 1);
    r = Gathered(busy, at, first, 2), g = Gathered(busy, at, first, 3);
  }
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
  // The lanes at iteration N stay, and end.
  L.stayed = _mm512_mask_cmpeq_epi64_mask(stays, L.k, c.N_all);
  __mmask8 go = static_cast<__mmask8>(stays & ~L.stayed);
  // Where the scalar loop rebases, the lane leaves as it was before this
  // iteration (its M not yet updated): the scalar loop takes it on.
  __mmask8 rebase = 0;
  if (go != 0) {
    __mmask8 ends = 0;  // EndsAt: the last point of a reference that does not come round
    if (L.together) {
      if (L.orbit->EndsAt(L.m_all)) ends = go;
    } else if (L.orbit->wraps_to() < 0) {
      ends = _mm512_mask_cmpeq_epi64_mask(go, L.m, L.last);
    }
    const __m512d D = _mm512_add_pd(_mm512_mul_pd(L.a, L.a), _mm512_mul_pd(L.b, L.b));
    rebase = static_cast<__mmask8>(ends | _mm512_mask_cmp_pd_mask(static_cast<__mmask8>(go & ~ends), S, D, _CMP_LT_OQ));
    go = static_cast<__mmask8>(go & ~rebase);
  }
  L.leave = static_cast<__mmask8>(L.trap_owed | rebase);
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
    // After: the next index, or where a reference that comes round leads
    // from its last point.
    L.k = _mm512_mask_add_epi64(L.k, go, L.k, c.one);
    if (L.together) {
      L.m_all = L.orbit->After(L.m_all);
      L.m = _mm512_mask_mov_epi64(L.m, go, _mm512_set1_epi64(L.m_all));
    } else {
      const __mmask8 round = _mm512_mask_cmpeq_epi64_mask(go, L.m, L.last);
      L.m = _mm512_mask_add_epi64(L.m, go, L.m, c.one);
      L.m = _mm512_mask_mov_epi64(L.m, round, L.wraps_to);
    }
  }
  return go != L.busy;
}

}  // namespace

// Two groups of eight lanes in turn, so that each one's chain of
// operations waits less for its own results.
void PerturbedLanes(const LaneView& v, const PixelState<double>* starts, std::size_t n, PerturbedCount* out,
                    std::vector<LeftLane>& left, PixelState<double>* ends) {
  if (n == 0) return;
  // A pixel past N takes no iteration at all: it ends as it starts.
  if (std::any_of(starts, starts + n, [&](const PixelState<double>& s) { return s.k > v.N; })) {
    std::vector<std::size_t> kept;
    std::vector<PixelState<double>> taken;
    for (std::size_t i = 0; i < n; ++i) {
      if (starts[i].k > v.N) {
        out[i] = StayedCount(v.rule, v.N, starts[i].M_lo, starts[i].M_hi, v.bits);
        out[i].stretched = starts[i].stretched;
        if (ends) ends[i] = starts[i];
      } else {
        kept.push_back(i), taken.push_back(starts[i]);
      }
    }
    std::vector<PerturbedCount> got(kept.size());
    std::vector<PixelState<double>> ended(ends ? kept.size() : 0);
    std::vector<LeftLane> went;
    if (!kept.empty()) PerturbedLanes(v, taken.data(), taken.size(), got.data(), went, ends ? ended.data() : nullptr);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      out[kept[i]] = got[i];
      if (ends) ends[kept[i]] = ended[i];
    }
    for (LeftLane& l : went) left.push_back({kept[l.pixel], l.state, l.trap_owed});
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
                        _mm512_set1_epi64(v.N),
                        _mm512_set1_epi64(1),
                        v.N,
                        v.rule == DeepRule::kConnset2};
  Lanes groups[2];
  std::size_t next = 0;
  for (Lanes& L : groups) {
    L.busy = L.escaped = L.undecided = L.stayed = L.leave = L.trap_owed = 0;
    if (next < n) Take(L, v, starts, n, next);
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
      if (ended == 0) continue;  // went on: each lane's index and iteration moved on in Iterate
      alignas(64) std::int64_t m[8], k[8];
      _mm512_store_si512(m, L.m), _mm512_store_si512(k, L.k);
      for (int j = 0; j < 8; ++j) {
        if (!(ended >> j & 1)) continue;
        const PixelState<double> state{L.orbit,       m[j],          k[j],          Lane(L.a, j),    Lane(L.b, j),
                                       Lane(L.E, j),  L.p_of[j],     L.q_of[j],     L.pq_of[j],      L.per_step_of[j],
                                       Lane(L.M_lo, j), Lane(L.M_hi, j), L.stretched[j]};
        if (L.leave >> j & 1) {
          left.push_back({L.pixel[j], state, (L.trap_owed >> j & 1) != 0});
          continue;
        }
        PerturbedCount& o = out[L.pixel[j]];
        if (L.undecided >> j & 1) {
          o = {std::nullopt, k[j]};
        } else if (L.escaped >> j & 1) {
          o = {v.rule == DeepRule::kFillset11 ? 7 : static_cast<std::int32_t>(k[j])};
        } else if (v.rule == DeepRule::kConnset2) {
          NearestRounding nearest;  // as the scalar loop's outcome has it
          o = StayedCount(v.rule, v.N, state.M_lo, state.M_hi, v.bits);
        } else {
          o = {0};
        }
        o.stretched = L.stretched[j];
        if (ends) ends[L.pixel[j]] = state;
      }
      L.busy = static_cast<__mmask8>(L.busy & ~ended);
      if (L.busy != 0) {
        Regroup(L);
      } else if (next < n) {
        Take(L, v, starts, n, next);
      }
      L.escaped = L.undecided = L.stayed = L.leave = L.trap_owed = 0;
    }
  }
}

}  // namespace fx
