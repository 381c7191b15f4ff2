#pragma once
// The first iterations of every pixel of a view at once. While a view's
// differences from its reference stay small, each pixel's difference δ_j
// is, within a bound ε_j the same for every pixel, a polynomial P_j of the
// pixel's offset x from the reference (its c less the reference's for the
// connection sets, its start less the reference's start for the Julia
// sets):
//
//     P_{j+1}(x) = 2·Ẑ_j·P_j(x) + P_j(x)² (+ x for the connection sets),
//
// truncated to degree kSeriesDegree, its coefficients in the pixels' format. The
// series is stepped once a view, as far as its bound proves that no pixel's
// test fires on the way; each pixel then starts there, at its own value
// P(x) with the bound ε plus that value's own rounding, and the iterations
// before are skipped. Everything that bounds runs with the rounding upward
// (deep/orbit/upward_rounding.hpp).
//
// The bound, for every x with |x| ≤ ρ (|u| ≤ 1 with u = x/ρ, the
// polynomial kept in u, ρ a power of two, so that no coefficient leaves the
// doubles however deep the view): with z_D = Z + δ the direct loop's point
// and Z the reference's exact one, the direct loop's next difference is
// 2·Z·δ + δ² + (x) + ρ_D − ρ_R (ρ_D, ρ_R the two loops' own rounding), so
//
//     δ' − P'(x) = 2·Z·(δ − P) + (δ − P)·(δ + P)         ≤ (2|Z| + 2|P| + ε)·ε
//                  + 2·(Z − Ẑ)·P                           ≤ 2r·|P|
//                  + (2ẐP + P² + x)'s coefficients as computed, less
//                    the exact ones, for the degrees kept   ≤ Σ γ·mag_i + tiny
//                  + the exact coefficients of the degrees
//                    dropped                                ≤ Σ (|q_i|₁ + γ·mag_i + tiny)
//                  + ρ_D − ρ_R                             ≤ own + g
//
// with |Z| ≤ |Ẑ| + r, |P(x)| ≤ Σ|b_i|₁ = Pmax (b_i the coefficients in
// u), and |z_D| ≤ |Z| + Pmax + ε (own = per_square·|z_D|² +
// per_constant, ViewBounds). A coefficient is a sum of at most T = 4d + 1
// real terms, each a rounded product (or exact), summed one after the
// other: it is within γ_T·(the sum of their magnitudes) = γ·mag_i of the
// exact one, γ_T = T·u/(1 − T·u) ≤ (4d + 2)·u for u = kUlp, and each
// product whose result is subnormal moves by up to η more (tiny).
//
// A test of iteration k reads a point within |Z| + Pmax + ε of 0: where
// that is at most K_lo, the test stays for every pixel (SurelyStays'
// argument), and connset2's R there lies within the bounds of the same
// point's distance from 0, for every pixel. The series stops before a test
// it cannot prove, before N, before the reference's last point, and where
// the degrees it drops outweigh the rounding of those it keeps.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "deep/orbit/double_word.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/orbit/view_bounds.hpp"

namespace fx {

inline constexpr int kSeriesDegree = 6;

// A pixel's state where the series leaves it: its difference and bound.
template <class T>
struct SeriesStart {
  T a, b, E;
};

// In the format T of the pixels' differences: double, or the 64-bit
// extended format, whose series is 2^-11 as rounded and reaches views
// narrower than the doubles.
template <class T>
class SeriesSkip {
 public:
  // The series over `orbit` from index m0, the pixels' offsets within
  // `reach` ≥ |x|₁ + the offset's error of every pixel. `adds_offset`: the
  // connection sets, whose step adds x; `starts_at_offset`: the pixels
  // start at δ = x (connset2, the Julia sets), else at δ = 0 (connset5).
  // With `keep_steps`, every step's series is kept, for the checking mode.
  // poll() runs every few steps (the break key), and what it throws ends
  // the making.
  SeriesSkip(const ReferenceOrbit& orbit, std::int64_t m0, bool adds_offset, bool starts_at_offset, T reach,
             std::int64_t N, const ViewBounds& bounds, bool keep_steps, const std::function<void()>& poll = {});

  // The number of tests skipped: a pixel starts before the test of
  // iteration 1 + skipped(), at index end_index(). 0 where the series
  // proves nothing (or the view is too narrow or too wide for it).
  std::int64_t skipped() const { return skipped_; }
  // The reference's index there (m0 moved on skipped() steps, round the
  // orbit where it comes round).
  std::int64_t end_index() const { return end_index_; }
  // The pixel with offset (p, q) in doubles, within `err` of the exact
  // one, after j ≤ skipped() steps (j < skipped() only with keep_steps).
  // With the rounding upward, which the caller sets.
  SeriesStart<T> At(std::int64_t j, T p, T q, T err) const;
  // At for eight pixels at once, in the AVX-512 lanes (double only; the
  // caller checks the machine has them): each lane's result is At's, bit
  // for bit.
  void AtEight(std::int64_t j, const T* p, const T* q, const T* err, SeriesStart<T>* out) const;
  // connset2's bounds of the smallest R of the tests skipped before step j
  // (4 where none).
  T MLow(std::int64_t j) const { return Step(j).M_lo; }
  T MHigh(std::int64_t j) const { return Step(j).M_hi; }

 private:
  struct Series {
    std::array<T, kSeriesDegree + 1> re{}, im{};  // b_1 … b_d (index 0 unused)
    std::array<T, kSeriesDegree + 2> eps{};      // ε = Σ eps_i·R^i for |u| ≤ R
    T M_lo = 4, M_hi = 4;
  };
  const Series& Step(std::int64_t j) const;

  T rho_ = 0, inv_rho_ = 0;
  std::int64_t skipped_ = 0, end_index_ = 0;
  Series last_;               // after the last step
  std::vector<Series> kept_;  // with keep_steps: after each step before it
};

// The series with its coefficients as double-words (deep/orbit/double_word.hpp),
// for the double-word tier, whose steps take the reference's own rounding
// ρ_R out (DoubleWordPoint): so does the series, which then has a term of
// degree 0, b_0' = 2·Ẑ·b_0 + b_0² − ρ̂, and the reference's rounding enters
// its bound only as ρ̂'s distance from ρ_R (rho_err), the direct loop's
// own as the closer per_square_close. The values are computed with the
// rounding to nearest (the double-words' error bounds hold for nothing
// else), each coefficient a sum of A rounded products within
// (εm + A·εa)(1 + 2^-40) of its terms' magnitudes; every component kept
// is 0 or at least dw::kTiny, so that no operation underflows, and what a
// flush moves (at most kFlushMove a coefficient) joins the bound. The
// bound is computed with the rounding upward, as above. The series stops
// where the degrees dropped outweigh the rounding of those kept and the
// two loops' own rounding of a step together: past it, the series loses
// digits faster than a pixel's own steps in double-words.
struct DoubleWordStart {
  dw::DoubleWord a, b;
  double E;
};
class DoubleWordSkip {
 public:
  // As SeriesSkip's; views whose reach is below kNarrowest are left to
  // the pixels' own steps (the offsets' components, and ρ, must stay above
  // dw::kTiny).
  static constexpr double kNarrowest = 0x1p-300;
  DoubleWordSkip(const ReferenceOrbit& orbit, std::int64_t m0, bool adds_offset, bool starts_at_offset, double reach,
                 std::int64_t N, const ViewBounds& bounds, bool keep_steps, const std::function<void()>& poll = {});
  std::int64_t skipped() const { return skipped_; }
  std::int64_t end_index() const { return end_index_; }
  // The pixel with offset (p, q), within `err` of the exact one, after
  // j ≤ skipped() steps; its components 0 or at least kTiny. It sets the
  // rounding it needs itself and leaves the caller's as it was.
  DoubleWordStart At(std::int64_t j, dw::DoubleWord p, dw::DoubleWord q, double err) const;
  double MLow(std::int64_t j) const { return Step(j).M_lo; }
  double MHigh(std::int64_t j) const { return Step(j).M_hi; }

  struct Series {
    std::array<dw::DoubleWord, kSeriesDegree + 1> re{}, im{};  // b_0 … b_d
    std::array<double, kSeriesDegree + 2> eps{};
    double M_lo = 4, M_hi = 4;
  };

 private:
  const Series& Step(std::int64_t j) const;

  double rho_ = 0, inv_rho_ = 0;
  std::int64_t skipped_ = 0, end_index_ = 0;
  Series last_;
  std::vector<Series> kept_;
};

}  // namespace fx
