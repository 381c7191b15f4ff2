#pragma once
// Whole stretches of a reference orbit in one step. While a pixel's
// difference d_j = z_D − Z_j from the reference stays small against Z_j, it
// follows a linear map for many steps at a time:
//
//     d_{m+l} = A·d_m + B·γ + e,   A = Π 2·Z_j,  B = Σ (Π_{i>j} 2·Z_i)
//
// (γ = c_D − C the pixel's exact offset, 0 for the Julia sets; j and i over
// [m, m + l)), where e gathers the squares d_j² the map leaves out and the
// two loops' own rounding. A table of such stretches is made once a view
// from each reference a pixel runs on: one step at each index, merged
// pairwise into stretches of 2, 4, 8, ... steps, each with a bound proven
// for every pixel in its box, |d_m| ≤ dr ≤ R and |γ| ≤ cr ≤ the view's
// largest offset (the two-variable bounds below are nonnegative
// polynomials, increasing in dr and cr):
//
// - every test in the stretch stays for the direct loop: |z_D,j| ≤
//   |Z_j| + |d_j| ≤ K_lo at each of its steps (SurelyStays' argument), and
//   connset2's R of each lies within [M_lo, M_hi];
// - |d_{m+l}| ≤ alpha·dr + beta·cr + η(dr, cr), and |e| ≤ η(dr, cr).
//
// A pixel takes a stretch only where its dr = |δ| + E is inside the box;
// it then steps δ' = Â·δ + B̂·Δc in the format, with the bound
//
//     E' = alpha·E + beta·err_c + eta(dr, cr) + the evaluation's rounding
//
// (|A| ≤ alpha, |B| ≤ beta, |A − Â|·dr and |B − B̂|·cr folded into `eta`,
// err_c ≥ |Δc − γ|). The argument, term by term, is in docs/deep_zoom.md;
// everything that bounds runs with the rounding upward
// (deep/orbit/upward_rounding.hpp).
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/orbit/view_bounds.hpp"

namespace fx {

// c0 + cd·dr + cc·cr + cdd·dr² + cdc·dr·cr + ccc·cr², every coefficient ≥ 0:
// an upper bound that grows with dr and cr, evaluated with the rounding
// upward.
template <class T>
struct PairBoundIn {
  T c0 = 0, cd = 0, cc = 0, cdd = 0, cdc = 0, ccc = 0;
  T At(T dr, T cr) const { return ((c0 + cd * dr) + cc * cr) + ((cdd * dr + cdc * cr) * dr + ccc * cr * cr); }
};

// What a pixel reads of a stretch: its box's dr, the map in the format and
// the bounds above (R below 0: no pixel takes it).
template <class T>
struct StretchIn {
  T R;
  T Ax, Ay, Bx, By;
  T alpha, beta;
  PairBoundIn<T> eta;  // with |A − Â|·dr + |B − B̂|·cr
};

// connset2's bounds of the smallest R of the stretch's tests, for every
// pixel in its box.
template <class T>
struct StretchClosenessIn {
  T M_lo, M_hi;
};

// The rounding of the pixel's step δ' = Â·δ + B̂·Δc in the format: each of
// its eight products and six sums moves its result by less than an ulp,
// at most kUlp of it where normal (a product by up to η more where its
// result is subnormal); with S = (|Ax| + |Ay|)·(|a| + |b|) + (|Bx| + |By|)·
// (|p| + |q|), the sum of the eight products' magnitudes, the whole is
// within (3u + 3u² + u³)·S + 8(1 + u)²η ≤ kEvalRounding·S + kEvalTiny.
// A pixel's difference (a, b) and bound E moved on by a stretch: its
// offset (p, q) within err_c of its exact γ, dr ≥ |δ| + E inside the box.
// With the rounding upward.
template <class T>
struct StretchedStateIn {
  T a, b, E;
};
template <class T>
StretchedStateIn<T> TakeStretch(const StretchIn<T>& st, T a, T b, T E, T p, T q, T err_c, T dr) {
  using F = bound::Format<T>;
  const T cr = (std::fabs(p) + std::fabs(q)) + err_c;
  const T na = (st.Ax * a - st.Ay * b) + (st.Bx * p - st.By * q);
  const T nb = (st.Ax * b + st.Ay * a) + (st.Bx * q + st.By * p);
  const T S = (std::fabs(st.Ax) + std::fabs(st.Ay)) * (std::fabs(a) + std::fabs(b)) +
              (std::fabs(st.Bx) + std::fabs(st.By)) * (std::fabs(p) + std::fabs(q));
  return {na, nb, ((st.alpha * E + st.beta * err_c) + st.eta.At(dr, cr)) + (F::kEvalRounding * S + F::kEvalTiny)};
}

template <class T>
class StretchTableIn {
 public:
  // The shortest stretch kept: 2^kLowestLevel steps (shorter ones cost a
  // pixel about what the steps they skip do).
  static constexpr int kLowestLevel = 2;

  // The stretches of `orbit` from index 1 (index 0 of the orbit of 0 is 0,
  // where no linear map holds; a rebase steps from it itself), each within
  // the orbit's points (none goes round its end). `adds_offset`: the
  // connection sets, whose step adds γ; `reach` ≥ every pixel's cr, the
  // bound of |γ| it computes ((|p| + |q|) + its offset's error, rounded up:
  // monotone, so at most the view's largest). `closest`: connset2, whose
  // bounds of M are kept too. With `keep_all`, every level is kept whole,
  // for the checking mode. The table is made on up to `threads` threads;
  // its memory is charged to `room`, and where it would pass it no table is
  // made (made() false). poll() runs every few thousand stretches.
  StretchTableIn(const ReferenceOrbit& orbit, bool adds_offset, T reach, const ViewBounds& bounds, bool closest,
                 bool keep_all, ReferenceRoom& room, int threads, const std::function<void()>& poll = {});

  bool made() const { return made_; }
  // The longest stretch from index m of at most `most` steps whose box
  // holds dr, and its level (2^level steps); nullptr where none. With the
  // rounding upward or not: it only compares.
  const StretchIn<T>* Longest(std::int64_t m, T dr, std::int64_t most, int* level) const {
    if (m < 1) return nullptr;
    const std::uint64_t u = static_cast<std::uint64_t>(m - 1);
    const StretchIn<T>* best = nullptr;
    // A longer stretch's box lies inside its first half's: the boxes at m
    // shrink with the level, so the first that fails ends the search.
    // The boxes' radii are read from arrays of their own, a few
    // kilobytes where the stretches take a hundred times more, and only
    // the stretch taken from the stretches themselves.
    for (int k = kLowestLevel; k < static_cast<int>(radii_.size()); ++k) {
      if ((u & ((std::uint64_t{1} << k) - 1)) != 0 || (std::int64_t{1} << k) > most) break;
      const std::uint64_t i = u >> k;
      const std::vector<T>& R = radii_[static_cast<size_t>(k)];
      if (i >= R.size() || !(dr <= R[i])) break;
      best = &levels_[static_cast<size_t>(k)][i], *level = k;
    }
    return best;
  }
  // Whether a stretch of level kLowestLevel starts at m at all: the cheap
  // test before Longest.
  bool Starts(std::int64_t m) const {
    return m >= 1 && ((m - 1) & ((std::int64_t{1} << kLowestLevel) - 1)) == 0 && levels_.size() > kLowestLevel &&
           static_cast<std::uint64_t>(m - 1) >> kLowestLevel < levels_[kLowestLevel].size();
  }
  // The radii of the stretches of level kLowestLevel, the i-th from index
  // 2^kLowestLevel·i + 1, and how many there are (0 where none): what
  // Starts and the first test of Longest read, for the lanes' gathers.
  const T* LowestRadii() const { return radii_.size() > kLowestLevel ? radii_[kLowestLevel].data() : nullptr; }
  std::size_t LowestCount() const { return levels_.size() > kLowestLevel ? levels_[kLowestLevel].size() : 0; }
  const StretchIn<T>& At(int level, std::int64_t m) const {
    return levels_[static_cast<size_t>(level)][static_cast<size_t>(m - 1) >> level];
  }
  const StretchClosenessIn<T>& Closeness(int level, std::int64_t m) const {
    return closeness_[static_cast<size_t>(level)][static_cast<size_t>(m - 1) >> level];
  }
  // The checking mode (keep_all): for each index j of the stretch of
  // `level` from m, j = m first, visit(j, D) with D ≥ |d_j| for every pixel
  // with |d_m| ≤ dr, |γ| ≤ cr: what the stretch's proof claims at each of
  // its points, found down its merges as they were made. With the rounding
  // upward.
  void Path(std::int64_t m, int level, T dr, T cr, const std::function<void(std::int64_t j, T D)>& visit) const;
  // The checking mode (keep_all): the stretch of `level` from m as made.
  struct Made;
  const Made& MadeAt(int level, std::int64_t m) const;
  int levels() const { return static_cast<int>(all_.size()); }
  // The memory a table of an orbit of `points` points takes (the fast
  // path's part, as an upper bound).
  static std::size_t BytesFor(std::int64_t points, bool closest, bool keep_all);

  // A stretch as it is made: the map, the bounds of its coefficients'
  // errors apart, and its bound without them.
  struct Made {
    T R = -1;
    T Ax = 0, Ay = 0, Bx = 0, By = 0;
    T eA = 0, eB = 0;  // ≥ |A − Â|, |B − B̂|
    PairBoundIn<T> eta;  // ≥ |e|
    T M_lo = 4, M_hi = 4;
  };
  // One step from index j, and the stretch of x then y (their boxes' cr
  // up to `reach`). With the rounding upward.
  static Made Step(const ReferencePoint<T>& P, bool adds_offset, const ViewBounds& bounds);
  static Made Merged(const Made& x, const Made& y, T reach);
  // alpha and beta of a stretch.
  static T AlphaOf(const Made& s);
  static T BetaOf(const Made& s);

 private:
  bool made_ = false;
  std::vector<std::vector<StretchIn<T>>> levels_;  // from kLowestLevel; the lower ones empty
  std::vector<std::vector<T>> radii_;              // each stretch's R, as levels_
  std::vector<std::vector<StretchClosenessIn<T>>> closeness_;  // connset2's, as levels_
  std::vector<std::vector<Made>> all_;  // keep_all: every level from 0
};

// The doubles' table, and the extended format's, which the extended tier
// takes on views narrower than the doubles reach.
using Stretch = StretchIn<double>;
using StretchedState = StretchedStateIn<double>;
using StretchTable = StretchTableIn<double>;
using WideStretchTable = StretchTableIn<long double>;
extern template class StretchTableIn<double>;
extern template class StretchTableIn<long double>;

}  // namespace fx
