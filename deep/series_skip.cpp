#include "deep/series_skip.hpp"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "deep/orbit/bound_terms.hpp"
#include "deep/orbit/upward_rounding.hpp"

namespace fx {
namespace {

constexpr int kD = kSeriesDegree;

template <class T>
struct Constants;
template <>
struct Constants<double> {
  static constexpr double kEta = 0x1p-1074;  // the smallest subnormal
  // Views whose offsets are below this are left to the pixels' own steps:
  // ρ and 1/ρ must be in the format.
  static constexpr double kNarrowest = 0x1p-900;
};
template <>
struct Constants<long double> {
  static constexpr long double kEta = 0x1p-16445L;
  static constexpr long double kNarrowest = 0x1p-16000L;
};
// Wider views gain nothing by the series.
constexpr double kWidest = 0x1p-8;
// What the checking mode keeps: 2^16 steps, under 40 MB in both formats.
constexpr std::int64_t kKeptSteps = 1 << 16;
// The most steps a series takes: a view's whose pixels are all drawn to one
// cycle would hold for every step up to N (2^31), one after the other on
// one core; past this many, a pixel that goes on is soon tried for a trap
// (PerturbationEngine::Trapped).
constexpr std::int64_t kLongestSkip = 1 << 18;

template <class T>
T L1(T re, T im) {
  return std::fabs(re) + std::fabs(im);
}

// A bound that grows with a pixel's |u| ≤ R ≤ 1: Σ c_i·R^i, c_i ≥ 0.
template <class T>
using BoundOf = std::array<T, kD + 2>;

// Its value at R = 1, the largest.
template <class T>
T AtOne(const BoundOf<T>& c) {
  T sum = 0;
  for (T v : c) sum = sum + v;
  return sum;
}

// The product, the degrees past d + 1 taken at d + 1: R^k ≤ R^(d+1) for
// R ≤ 1.
template <class T>
BoundOf<T> Product(const BoundOf<T>& a, const BoundOf<T>& b) {
  BoundOf<T> c{};
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == 0) continue;
    for (size_t j = 0; j < b.size(); ++j) {
      const size_t k = std::min(i + j, c.size() - 1);
      c[k] = c[k] + a[i] * b[j];
    }
  }
  return c;
}

}  // namespace

template <class T>
SeriesSkip<T>::SeriesSkip(const ReferenceOrbit& orbit, std::int64_t m0, bool adds_offset, bool starts_at_offset,
                          T reach, std::int64_t N, const ViewBounds& bounds, bool keep_steps,
                          const std::function<void()>& poll) {
  constexpr T kUlp = bound::Format<T>::kUlp;
  constexpr T kEta = Constants<T>::kEta;
  using Bound = BoundOf<T>;
  if (!(reach >= Constants<T>::kNarrowest && reach <= kWidest)) return;
  int e = 0;
  std::frexp(reach, &e);  // reach < 2^e
  rho_ = std::ldexp(T{1}, e), inv_rho_ = std::ldexp(T{1}, -e);
  UpwardRounding up;
  Series s;
  if (starts_at_offset) s.re[1] = rho_;
  std::int64_t m = m0, k = 1;
  for (;;) {
    // Before the test of iteration k, at index m.
    if (k >= N || orbit.EndsAt(m) || k > kLongestSkip) break;
    if (poll && (k & 63) == 0) poll();
    // The checking mode keeps every step: a bounded number of them.
    if (keep_steps && k > kKeptSteps) break;
    const ReferencePoint<T>& Z = orbit.At<T>(m);
    // |P| ≤ Σ Pm_i·R^i on |u| ≤ R: the majorant of P's coefficients.
    Bound Pm{};
    T Pmax = 0;
    for (int i = 1; i <= kD; ++i) Pm[static_cast<size_t>(i)] = L1(s.re[i], s.im[i]), Pmax += Pm[static_cast<size_t>(i)];
    const T hZ = std::sqrt(Z.X * Z.X + Z.Y * Z.Y) + Z.r;
    const T eps1 = AtOne(s.eps);
    const T reach_z = (hZ + Pmax) + eps1;  // ≥ |z_D| for every pixel
    if (!bound::SurelyStays(reach_z, T{0}, bounds.stay_limit)) break;
    Series n;
    // connset2's R at this test, for every pixel: ≤ |z_D|²(1 + u)², and
    // ≥ (|Ẑ| − r − Pmax − ε)²(1 − u)² where that is above 0.
    n.M_hi = std::min(s.M_hi, (reach_z * reach_z) * bounds.grow2);
    n.M_lo = std::min(s.M_lo, bound::SquareLower(Z.X, Z.Y, (Z.r + Pmax) + eps1, bounds.shrink2));
    // The product 2Ẑ·P + P² (+ x), every degree up to 2d, and a bound of
    // each coefficient's rounding from the magnitudes of its terms.
    std::array<T, 2 * kD + 1> qr{}, qi{}, err{};
    const T X2 = Z.X + Z.X, Y2 = Z.Y + Z.Y, hX2 = L1(X2, Y2);
    for (int i = 1; i <= 2 * kD; ++i) {
      T re = 0, im = 0, m_i = 0;
      int terms = 0;  // of the real part, and as many of the imaginary
      if (i <= kD) {
        re = X2 * s.re[i] + -(Y2 * s.im[i]);
        im = X2 * s.im[i] + Y2 * s.re[i];
        m_i = hX2 * L1(s.re[i], s.im[i]);
        terms = 2;
      }
      for (int j = std::max(1, i - kD); j <= std::min(kD, i - 1); ++j) {
        re = re + s.re[j] * s.re[i - j];
        re = re + -(s.im[j] * s.im[i - j]);
        im = im + s.re[j] * s.im[i - j];
        im = im + s.im[j] * s.re[i - j];
        m_i = m_i + L1(s.re[j], s.im[j]) * L1(s.re[i - j], s.im[i - j]);
        terms += 2;
      }
      if (i == 1 && adds_offset) re = re + rho_, m_i = m_i + rho_, terms += 1;
      // γ_T = T·u/(1 − T·u) ≤ (T + 1)·u, and 2T products, each moved by
      // up to η more where its result is subnormal.
      const size_t u = static_cast<size_t>(i);
      qr[u] = re, qi[u] = im;
      err[u] = (static_cast<T>(terms + 1) * kUlp) * m_i + static_cast<T>(2 * terms) * kEta;
    }
    // ε' as a polynomial in R, term by term (each of degree i a bound
    // times R^i): the growth (2|Z| + 2|P| + ε)·ε, the coefficients'
    // rounding, the degrees dropped, 2r·|P|, and the two loops' own
    // rounding, per_square·|z_D|² + per_constant + g, |z_D| ≤ |Z| + |P| + ε.
    T rounding = 0, dropped = 0;
    Bound kept{};
    for (int i = 1; i <= kD; ++i) {
      const size_t u = static_cast<size_t>(i);
      rounding = rounding + err[u];
      kept[u] = err[u] + (2 * Z.r) * Pm[u];
      n.re[u] = qr[u], n.im[u] = qi[u];
    }
    for (int i = kD + 1; i <= 2 * kD; ++i) {
      const size_t u = static_cast<size_t>(i);
      dropped = dropped + (L1(qr[u], qi[u]) + err[u]);
    }
    kept[kD + 1] = dropped;
    Bound G = s.eps, W = s.eps;
    G[0] = G[0] + 2 * hZ, W[0] = W[0] + hZ;
    for (int i = 1; i <= kD; ++i) {
      const size_t u = static_cast<size_t>(i);
      G[u] = G[u] + 2 * Pm[u], W[u] = W[u] + Pm[u];
    }
    const Bound growth = Product(G, s.eps), square = Product(W, W);
    const T per_square = bounds.PerSquare<T>();
    for (size_t i = 0; i < n.eps.size(); ++i) n.eps[i] = (growth[i] + kept[i]) + per_square * square[i];
    n.eps[0] = n.eps[0] + (bounds.PerConstant<T>() + Z.g);
    // Where the degrees dropped outweigh the rounding of those kept, the
    // series loses the format's digits faster than a pixel's own steps.
    if (!(dropped <= rounding)) break;
    if (keep_steps) kept_.push_back(s);
    s = n;
    m = orbit.After(m), ++k;
  }
  skipped_ = k - 1;
  end_index_ = m;
  last_ = s;
}

template <class T>
const typename SeriesSkip<T>::Series& SeriesSkip<T>::Step(std::int64_t j) const {
  return j == skipped_ ? last_ : kept_[static_cast<size_t>(j)];
}

// Horner's way in u = (p, q)/ρ (exact: ρ is a power of two and |u| ≤ 1),
// with a running bound of its rounding: a complex product u·w moves by at
// most (2u + 4u²)·|u|₁·|w|₁ + 6η, a sum by u of its result, and an error
// already in w by |u|₁ times itself. The offset's own error moves P(u) by
// at most max|P'|·err/ρ ≤ (Σ i·|b_i|₁)·err/ρ.
template <class T>
SeriesStart<T> SeriesSkip<T>::At(std::int64_t j, T p, T q, T err) const {
  const Series& s = Step(j);
  constexpr T kUlp = bound::Format<T>::kUlp;
  constexpr T kProduct = 2 * kUlp + 4 * kUlp * kUlp;
  constexpr T kSix = 6 * Constants<T>::kEta;
  const T ur = p * inv_rho_, ui = q * inv_rho_;
  const T U = L1(ur, ui);
  T wr = s.re[kD], wi = s.im[kD], ew = 0;
  T slope = kD * L1(wr, wi);
  for (int i = kD - 1; i >= 0; --i) {
    const T mr = ur * wr + -(ui * wi), mi = ur * wi + ui * wr;
    const T em = U * ew + (kProduct * (U * L1(wr, wi)) + kSix);
    if (i == 0) {
      wr = mr, wi = mi, ew = em;
      break;
    }
    wr = s.re[static_cast<size_t>(i)] + mr, wi = s.im[static_cast<size_t>(i)] + mi;
    ew = em + kUlp * L1(wr, wi);
    slope = slope + i * L1(s.re[static_cast<size_t>(i)], s.im[static_cast<size_t>(i)]);
  }
  // ε at the pixel's own R: |u|₁, which the offset's error may pass by
  // err/ρ (at most 1: ρ bounds every |x|₁).
  const T R = std::min(U + err * inv_rho_, T{1});
  T eps = 0;
  for (size_t i = s.eps.size(); i-- > 0;) eps = eps * R + s.eps[i];
  return {wr, wi, (eps + ew) + slope * (err * inv_rho_)};
}

// The same operations as At's, lane by lane, in its order: no product
// is fused with a sum, a negation flips the sign, the rounding upward is
// the processor's, which the lanes honour as the scalar operations do, and
// std::min(v, 1) is 1 where 1 < v, else v.
// Compiled for AVX-512 alone; called only where the lanes run.
#define FX_AVX512 __attribute__((target("avx512f,avx512dq")))
namespace {
FX_AVX512 inline __m512d Negated8(__m512d v) {
  return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(v), _mm512_set1_epi64(INT64_MIN)));
}
FX_AVX512 inline __m512d L1x8(__m512d re, __m512d im) { return _mm512_add_pd(_mm512_abs_pd(re), _mm512_abs_pd(im)); }
FX_AVX512 inline __m512d All8(double v) { return _mm512_set1_pd(v); }
}  // namespace

template <>
FX_AVX512 void SeriesSkip<double>::AtEight(std::int64_t j, const double* p, const double* q, const double* err,
                                 SeriesStart<double>* out) const {
  const Series& s = Step(j);
  constexpr double kUlp = bound::Format<double>::kUlp;
  constexpr double kProduct = 2 * kUlp + 4 * kUlp * kUlp;
  constexpr double kSix = 6 * Constants<double>::kEta;
  const __m512d inv_rho = All8(inv_rho_);
  const __m512d ur = _mm512_mul_pd(_mm512_loadu_pd(p), inv_rho), ui = _mm512_mul_pd(_mm512_loadu_pd(q), inv_rho);
  const __m512d U = L1x8(ur, ui);
  __m512d wr = All8(s.re[kD]), wi = All8(s.im[kD]), ew = _mm512_setzero_pd();
  double slope = kD * L1(s.re[kD], s.im[kD]);
  for (int i = kD - 1; i >= 0; --i) {
    const __m512d mr = _mm512_add_pd(_mm512_mul_pd(ur, wr), Negated8(_mm512_mul_pd(ui, wi)));
    const __m512d mi = _mm512_add_pd(_mm512_mul_pd(ur, wi), _mm512_mul_pd(ui, wr));
    const __m512d em =
        _mm512_add_pd(_mm512_mul_pd(U, ew), _mm512_add_pd(_mm512_mul_pd(All8(kProduct), _mm512_mul_pd(U, L1x8(wr, wi))), All8(kSix)));
    if (i == 0) {
      wr = mr, wi = mi, ew = em;
      break;
    }
    wr = _mm512_add_pd(All8(s.re[static_cast<size_t>(i)]), mr), wi = _mm512_add_pd(All8(s.im[static_cast<size_t>(i)]), mi);
    ew = _mm512_add_pd(em, _mm512_mul_pd(All8(kUlp), L1x8(wr, wi)));
    slope = slope + i * L1(s.re[static_cast<size_t>(i)], s.im[static_cast<size_t>(i)]);
  }
  const __m512d shift = _mm512_mul_pd(_mm512_loadu_pd(err), inv_rho);
  const __m512d v = _mm512_add_pd(U, shift), one = All8(1);
  const __m512d R = _mm512_mask_mov_pd(v, _mm512_cmp_pd_mask(one, v, _CMP_LT_OQ), one);
  __m512d eps = _mm512_setzero_pd();
  for (size_t i = s.eps.size(); i-- > 0;) eps = _mm512_add_pd(_mm512_mul_pd(eps, R), All8(s.eps[i]));
  const __m512d E = _mm512_add_pd(_mm512_add_pd(eps, ew), _mm512_mul_pd(All8(slope), shift));
  alignas(64) double re[8], im[8], bound[8];
  _mm512_store_pd(re, wr), _mm512_store_pd(im, wi), _mm512_store_pd(bound, E);
  for (int k = 0; k < 8; ++k) out[k] = {re[k], im[k], bound[k]};
}

#undef FX_AVX512

template class SeriesSkip<double>;
template class SeriesSkip<long double>;

namespace {

using dw::DoubleWord;
using DwSeries = DoubleWordSkip::Series;

// (1 + 2^-40) past the first-order terms: with A ≤ 16 additions,
// (1 + εm)(1 + εa)^A is far below it.
constexpr double kSlack = 0x1.0000000001p0;
// A complex product's values within (εm + εa(1 + εm))·|u|₁·|w|₁ of the
// exact one, with a margin: below 8.0003·u² ≤ 0x1.0004p-103.
constexpr double kComplexProduct = 0x1.0004p-103;
// The series goes on while the degrees it drops are below the rounding of
// those it keeps and the two loops' own rounding of a step, or below this
// share of its bound ε itself: a pixel's bound, which grows by at least
// itself each step, gains at most about that share from them.
constexpr double kDroppedShare = 0x1p-10;

// The number of pairs b_j·b_(i−j) of the product's degree i, 0 ≤ j ≤ d.
int PairsOf(int i) { return std::min(kD, i) - std::max(0, i - kD) + 1; }

// 2·Ẑ·P + P² + offset − ρ̂ of every degree up to 2d, with the rounding to
// nearest: of degree i, (X2·b_i − Y2·b_i) then each pair's products added
// one after the other, the offset's ρ at degree 1 and −ρ̂ at degree 0.
struct DwProduct {
  std::array<DoubleWord, 2 * kD + 1> re, im;
};
[[gnu::always_inline]] inline void ProductRun(const DwSeries& s, DoubleWord X2, DoubleWord Y2, double offset,
                                              double rx, double ry, DwProduct& q) {
  for (int i = 0; i <= 2 * kD; ++i) {
    DoubleWord re{0, 0}, im{0, 0};
    if (i <= kD) {
      const size_t u = static_cast<size_t>(i);
      re = dw::Sub(dw::Mul(X2, s.re[u]), dw::Mul(Y2, s.im[u]));
      im = dw::Add(dw::Mul(X2, s.im[u]), dw::Mul(Y2, s.re[u]));
    }
    for (int j = std::max(0, i - kD); j <= std::min(kD, i); ++j) {
      const size_t a = static_cast<size_t>(j), b = static_cast<size_t>(i - j);
      re = dw::Add(re, dw::Mul(s.re[a], s.re[b]));
      re = dw::Sub(re, dw::Mul(s.im[a], s.im[b]));
      im = dw::Add(im, dw::Mul(s.re[a], s.im[b]));
      im = dw::Add(im, dw::Mul(s.im[a], s.re[b]));
    }
    if (i == 1) re = dw::Add(re, {offset, 0});
    if (i == 0) re = dw::Add(re, {-rx, 0}), im = dw::Add(im, {-ry, 0});
    q.re[static_cast<size_t>(i)] = re, q.im[static_cast<size_t>(i)] = im;
  }
}

// Horner's way in u with the rounding to nearest: w after adding b_i, for
// i = d … 0, each flushed (`moved` where that moved it).
struct DwHorner {
  std::array<DoubleWord, kD + 1> wr, wi;
  std::array<bool, kD + 1> moved;
};
[[gnu::always_inline]] inline void HornerRun(const DwSeries& s, DoubleWord ur, DoubleWord ui, DwHorner& h) {
  DoubleWord wr = s.re[kD], wi = s.im[kD];
  h.wr[kD] = wr, h.wi[kD] = wi, h.moved[kD] = false;
  for (int i = kD - 1; i >= 0; --i) {
    const size_t u = static_cast<size_t>(i);
    const DoubleWord mr = dw::Sub(dw::Mul(ur, wr), dw::Mul(ui, wi));
    const DoubleWord mi = dw::Add(dw::Mul(ur, wi), dw::Mul(ui, wr));
    bool moved = false;
    wr = dw::Flushed(dw::Add(s.re[u], mr), moved);
    wi = dw::Flushed(dw::Add(s.im[u], mi), moved);
    h.wr[u] = wr, h.wi[u] = wi, h.moved[u] = moved;
  }
}

// Each compiled twice, as the double-word tier's values are: with the FMA
// instructions where the processor has them, else with the library's fma,
// which rounds the same; and not inlined, so that nothing of them moves
// across the change of rounding around them.
__attribute__((noinline, target("fma"))) void ProductWithFma(const DwSeries& s, DoubleWord X2, DoubleWord Y2,
                                                             double offset, double rx, double ry, DwProduct& q) {
  ProductRun(s, X2, Y2, offset, rx, ry, q);
}
__attribute__((noinline)) void ProductPlain(const DwSeries& s, DoubleWord X2, DoubleWord Y2, double offset,
                                            double rx, double ry, DwProduct& q) {
  ProductRun(s, X2, Y2, offset, rx, ry, q);
}
__attribute__((noinline, target("fma"))) void HornerWithFma(const DwSeries& s, DoubleWord ur, DoubleWord ui,
                                                            DwHorner& h) {
  HornerRun(s, ur, ui, h);
}
__attribute__((noinline)) void HornerPlain(const DwSeries& s, DoubleWord ur, DoubleWord ui, DwHorner& h) {
  HornerRun(s, ur, ui, h);
}
bool HaveFma() {
  static const bool fma = __builtin_cpu_supports("fma");
  return fma;
}
void ProductValues(const DwSeries& s, DoubleWord X2, DoubleWord Y2, double offset, double rx, double ry,
                   DwProduct& q) {
  HaveFma() ? ProductWithFma(s, X2, Y2, offset, rx, ry, q) : ProductPlain(s, X2, Y2, offset, rx, ry, q);
}
void HornerValues(const DwSeries& s, DoubleWord ur, DoubleWord ui, DwHorner& h) {
  HaveFma() ? HornerWithFma(s, ur, ui, h) : HornerPlain(s, ur, ui, h);
}

double L1(DoubleWord re, DoubleWord im) { return dw::Magnitude(re) + dw::Magnitude(im); }

}  // namespace

DoubleWordSkip::DoubleWordSkip(const ReferenceOrbit& orbit, std::int64_t m0, bool adds_offset,
                               bool starts_at_offset, double reach, std::int64_t N, const ViewBounds& bounds,
                               bool keep_steps, const std::function<void()>& poll) {
  using Bound = BoundOf<double>;
  if (!(reach >= kNarrowest && reach <= kWidest)) return;
  int e = 0;
  std::frexp(reach, &e);
  rho_ = std::ldexp(1.0, e), inv_rho_ = std::ldexp(1.0, -e);
  const double offset = adds_offset ? rho_ : 0;
  UpwardRounding up;
  Series s;
  if (starts_at_offset) s.re[1] = {rho_, 0};
  DwProduct q;
  std::int64_t m = m0, k = 1;
  for (;;) {
    if (k >= N || orbit.EndsAt(m) || k > kLongestSkip) break;
    if (keep_steps && k > kKeptSteps) break;
    if (poll && (k & 63) == 0) poll();
    const DoubleWordPoint& Z = orbit.DoubleWordAt(m);
    Bound Pm{};
    double Pmax = 0;
    for (size_t i = 0; i <= kD; ++i) Pm[i] = L1(s.re[i], s.im[i]), Pmax += Pm[i];
    // |Z| ≤ |Ẑ| + r, |Ẑ| ≤ the length of its components' magnitudes.
    const double hZ = bound::LengthUp(dw::Magnitude(Z.X), dw::Magnitude(Z.Y)) + Z.r;
    const double eps1 = AtOne(s.eps);
    const double reach_z = (hZ + Pmax) + eps1;
    if (!bound::SurelyStays(reach_z, 0.0, bounds.stay_limit)) break;
    Series n;
    // connset2's R, as in the other formats; (Z.X.hi, Z.Y.hi) is within
    // r + |X.lo| + |Y.lo| of Z.
    n.M_hi = std::min(s.M_hi, (reach_z * reach_z) * bounds.grow2);
    const double off_hi = (Z.r + (std::fabs(Z.X.lo) + std::fabs(Z.Y.lo))) + Pmax;
    n.M_lo = std::min(s.M_lo, bound::SquareLower(Z.X.hi, Z.Y.hi, off_hi + eps1, bounds.shrink2));
    const DoubleWord X2 = dw::Twice(Z.X), Y2 = dw::Twice(Z.Y);
    {
      NearestRounding nearest;
      ProductValues(s, X2, Y2, offset, Z.rx, Z.ry, q);
    }
    // Each degree's rounding from its terms' magnitudes and its additions
    // (the first term's own counted as one, as ProductValues adds it).
    const double hX2 = dw::Magnitude(X2) + dw::Magnitude(Y2);
    double rounding = 0, dropped = 0;
    Bound kept{};
    for (int i = 0; i <= 2 * kD; ++i) {
      const size_t u = static_cast<size_t>(i);
      double m_i = 0;
      int adds = 2 * PairsOf(i);
      if (i <= kD) m_i = hX2 * Pm[u], adds += 1;
      for (int j = std::max(0, i - kD); j <= std::min(kD, i); ++j) {
        m_i = m_i + Pm[static_cast<size_t>(j)] * Pm[static_cast<size_t>(i - j)];
      }
      if (i == 1) m_i = m_i + offset, adds += 1;
      if (i == 0) m_i = m_i + (std::fabs(Z.rx) + std::fabs(Z.ry)), adds += 1;
      const double err = ((dw::kMulError + adds * dw::kAddError) * kSlack) * m_i;
      if (i <= kD) {
        bool moved = false;
        n.re[u] = dw::Flushed(q.re[u], moved);
        n.im[u] = dw::Flushed(q.im[u], moved);
        rounding = rounding + err;
        kept[u] = (err + (2 * Z.r) * Pm[u]) + (moved ? dw::kFlushMove : 0);
      } else {
        dropped = dropped + (L1(q.re[u], q.im[u]) + err);
      }
    }
    kept[kD + 1] = dropped;
    // The growth, the kept terms, and the two loops' own rounding: the
    // direct loop's closer bound, and ρ̂'s distance from ρ_R.
    Bound G = s.eps, W = s.eps;
    G[0] = G[0] + 2 * hZ, W[0] = W[0] + hZ;
    for (size_t i = 0; i <= kD; ++i) G[i] = G[i] + 2 * Pm[i], W[i] = W[i] + Pm[i];
    const Bound growth = Product(G, s.eps), square = Product(W, W);
    const double own = (bounds.per_square_close * (reach_z * reach_z) + bounds.PerConstant<double>()) + Z.rho_err;
    for (size_t i = 0; i < n.eps.size(); ++i) {
      n.eps[i] = (growth[i] + kept[i]) + bounds.per_square_close * square[i];
    }
    n.eps[0] = n.eps[0] + (bounds.PerConstant<double>() + Z.rho_err);
    if (!(dropped <= rounding + own || dropped <= kDroppedShare * eps1)) break;
    if (keep_steps) kept_.push_back(s);
    s = n;
    m = orbit.After(m), ++k;
  }
  skipped_ = k - 1;
  end_index_ = m;
  last_ = s;
}

const DwSeries& DoubleWordSkip::Step(std::int64_t j) const {
  return j == skipped_ ? last_ : kept_[static_cast<size_t>(j)];
}

// Horner's way in u = (p, q)/ρ (exact), as SeriesSkip::At but with the
// double-words' bounds: a complex product moves by kComplexProduct·|u|₁·|w|₁,
// a sum by 2εa of its result (|exact| ≤ |computed|/(1 − εa)), a flush by
// kFlushMove (what it moved, and the sum's rounding on it), and an error
// already in w by |u|₁ times itself; then ε at the pixel's R, which the
// offset's error may take past |u|₁, and max|P'|·err/ρ.
DoubleWordStart DoubleWordSkip::At(std::int64_t j, DoubleWord p, DoubleWord q, double err) const {
  const Series& s = Step(j);
  const DoubleWord ur{p.hi * inv_rho_, p.lo * inv_rho_}, ui{q.hi * inv_rho_, q.lo * inv_rho_};
  DwHorner h;
  {
    NearestRounding nearest;
    HornerValues(s, ur, ui, h);
  }
  UpwardRounding up;
  const double U = L1(ur, ui);
  double ew = 0, slope = 0;
  for (int i = kD - 1; i >= 0; --i) {
    const size_t u = static_cast<size_t>(i);
    const double em = U * ew + kComplexProduct * (U * L1(h.wr[u + 1], h.wi[u + 1]));
    ew = (em + (2 * dw::kAddError) * L1(h.wr[u], h.wi[u])) + (h.moved[u] ? dw::kFlushMove : 0);
  }
  for (int i = 1; i <= kD; ++i) slope = slope + i * L1(s.re[static_cast<size_t>(i)], s.im[static_cast<size_t>(i)]);
  const double shift = err * inv_rho_;
  const double R = std::min(U + shift, 1.0);
  double eps = 0;
  for (size_t i = s.eps.size(); i-- > 0;) eps = eps * R + s.eps[i];
  return {h.wr[0], h.wi[0], (eps + ew) + slope * shift};
}

}  // namespace fx
