#include "deep/reference_orbit.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "deep/direct_orbit.hpp"
#include "deep/upward_rounding.hpp"
#include "threads/thread_crew.hpp"

namespace fx {

// g = per_square·ζ² + per_constant, ζ = |(X, Y)| + r ≥ |Z|, up; and the
// constant's distance from the pixels', where the view has one.
template <class T>
static void SetStepRounding(ReferencePoint<T>& p, const ViewBounds& b) {
  UpwardRounding up;
  const T zeta = std::sqrt(p.X * p.X + p.Y * p.Y) + p.r;
  p.g = b.PerSquare<T>() * (zeta * zeta) + b.PerConstant<T>();
  if (b.constant_error != 0) p.g = p.g + static_cast<T>(b.constant_error);
}

// a + b exactly, in r at the precision that takes (r apart from both).
static void ExactSum(mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) {
  if (mpfr_zero_p(a) || mpfr_zero_p(b)) {
    mpfr_srcptr v = mpfr_zero_p(a) ? b : a;
    mpfr_set_prec(r, mpfr_get_prec(v));
    mpfr_set(r, v, MPFR_RNDN);
    return;
  }
  const mpfr_exp_t top = std::max(mpfr_get_exp(a), mpfr_get_exp(b));
  const mpfr_exp_t low = std::min(mpfr_get_exp(a) - mpfr_get_prec(a), mpfr_get_exp(b) - mpfr_get_prec(b));
  mpfr_set_prec(r, static_cast<mpfr_prec_t>(top - low + 2));
  mpfr_add(r, a, b, MPFR_RNDN);
}

namespace {

// The values in the formats and the bounds of the exact points (xs, ys),
// each point's from it and its next: what a thread converting them reads,
// copied to it once.
struct Conversion {
  const BigRealList& xs;
  const BigRealList& ys;
  mpfr_srcptr cx, cy;
  mpfr_prec_t bits;
  const ViewBounds& bounds;
  ReferencePoint<double>* narrow;
  ReferencePoint<long double>* wide;
  DoubleWordPoint* double_word;
  char* finite;  // whether the doubles hold the point

  // Points [first, end) of the n computed.
  void Run(size_t first, size_t end, size_t n) const {
    BigReal e(bits), f(bits), g(bits + 64);
    BigReal sq(2 * bits), sq2(2 * bits), s1(2), s2(2), s3(2);
    // ρ = next − (x² − y² + cx, 2xy + cy), each operation exact.
    auto own_rounding = [&](size_t i, double* rx, double* ry, double* err) {
      double ex = 0, ey = 0;
      mpfr_sqr(sq, xs[i], MPFR_RNDN);
      mpfr_sqr(sq2, ys[i], MPFR_RNDN);
      mpfr_neg(sq2, sq2, MPFR_RNDN);
      ExactSum(s1, sq, sq2);
      ExactSum(s2, s1, cx);
      mpfr_neg(s2, s2, MPFR_RNDN);
      ExactSum(s3, xs[i + 1], s2);
      const dw::DoubleWord wx = dw::DoubleWordOf(s3, &ex);
      mpfr_mul(sq, xs[i], ys[i], MPFR_RNDN);
      mpfr_mul_2ui(sq, sq, 1, MPFR_RNDN);
      ExactSum(s2, sq, cy);
      mpfr_neg(s2, s2, MPFR_RNDN);
      ExactSum(s3, ys[i + 1], s2);
      const dw::DoubleWord wy = dw::DoubleWordOf(s3, &ey);
      *rx = wx.hi, *ry = wy.hi;
      UpwardRounding up;
      *err = (ex + std::fabs(wx.lo)) + (ey + std::fabs(wy.lo));
    };
    // r ≥ |X − Zx| + |Y − Zy| of the point in a format; the differences
    // are exact, rounded up all the same.
    auto distance = [&](size_t i, long double X, long double Y) {
      mpfr_set_ld(g, X, MPFR_RNDN);
      mpfr_sub(e, xs[i], g, MPFR_RNDU);
      mpfr_abs(e, e, MPFR_RNDN);
      mpfr_set_ld(g, Y, MPFR_RNDN);
      mpfr_sub(f, ys[i], g, MPFR_RNDU);
      mpfr_abs(f, f, MPFR_RNDN);
      mpfr_add(e, e, f, MPFR_RNDU);
    };
    for (size_t i = first; i < end; ++i) {
      ReferencePoint<double> p{mpfr_get_d(xs[i], MPFR_RNDN), mpfr_get_d(ys[i], MPFR_RNDN), 0, 0};
      ReferencePoint<long double> q{mpfr_get_ld(xs[i], MPFR_RNDN), mpfr_get_ld(ys[i], MPFR_RNDN), 0, 0};
      finite[i] = std::isfinite(p.X) && std::isfinite(p.Y);
      if (!finite[i]) continue;
      distance(i, p.X, p.Y);
      p.r = mpfr_get_d(e, MPFR_RNDU);
      distance(i, q.X, q.Y);
      q.r = mpfr_get_ld(e, MPFR_RNDU);
      SetStepRounding(p, bounds);
      SetStepRounding(q, bounds);
      narrow[i] = p;
      wide[i] = q;
      // The double-words' errors in the two coordinates, each ≥ its own.
      double ex = 0, ey = 0;
      DoubleWordPoint& d = double_word[i];
      d.X = dw::DoubleWordOf(xs[i], &ex);
      d.Y = dw::DoubleWordOf(ys[i], &ey);
      {
        UpwardRounding up;
        d.r = ex + ey;
      }
      if (i + 1 < n) {
        own_rounding(i, &d.rx, &d.ry, &d.rho_err);
        if (bounds.constant_error != 0) {
          UpwardRounding up;
          d.rho_err = d.rho_err + bounds.constant_error;
        }
      } else {
        d.rx = d.ry = 0, d.rho_err = p.g;
      }
    }
  }
};

// Points [0, n) on up to `threads` threads, this one among them: a chunk
// at a time of a share of what is left, so that the threads end together.
void ConvertOnCores(const Conversion& conversion, size_t n, size_t threads) {
  constexpr size_t kMost = 32;  // some hundred microseconds' work
  std::atomic<size_t> next{0};  // the first point not claimed
  auto take = [&] {
    const Conversion mine = conversion;
    // MPFR's conversions to and from the formats may use the processor's
    // rounding, whichever thread runs them.
    NearestRounding nearest;
    for (size_t first = next.load(std::memory_order_relaxed); first < n;) {
      const size_t end = first + std::clamp<size_t>((n - first) / (2 * threads), 1, kMost);
      if (next.compare_exchange_weak(first, end, std::memory_order_relaxed)) {
        mine.Run(first, end, n);
        first = next.load(std::memory_order_relaxed);
      }
    }
  };
  ThreadCrew crew(static_cast<int>(threads - 1), take);
  take();
}

}  // namespace

ReferenceOrbit::ReferenceOrbit(mpfr_srcptr sx, mpfr_srcptr sy, mpfr_srcptr cx, mpfr_srcptr cy, unsigned L,
                               std::int64_t last_wanted, bool keep_exact, const ViewBounds& bounds) {
  const mpfr_prec_t bits = mpfr_get_prec(cx);
  // The direct loop itself, from the start and with the constant given: its
  // steps are those of every one of the four rules, its test that of the
  // limit asked for. Its points are kept exactly, one after the other;
  // their values in the formats and bounds are then found on every core.
  DirectOrbit orbit(L == 9 ? DeepRule::kFillset10 : DeepRule::kConnset5, bits);
  orbit.StartAt(sx, sy, cx, cy);
  exact_x_ = BigRealList(bits);
  exact_y_ = BigRealList(bits);
  for (std::int64_t i = 0;; ++i) {
    exact_x_.Add(orbit.x());
    exact_y_.Add(orbit.y());
    if (i == last_wanted || orbit.Test()) break;
    orbit.Step();
  }
  // Each point is written by the thread that converts it, not before.
  const size_t n = exact_x_.size();
  narrow_ = std::make_unique_for_overwrite<ReferencePoint<double>[]>(n);
  wide_ = std::make_unique_for_overwrite<ReferencePoint<long double>[]>(n);
  double_word_ = std::make_unique_for_overwrite<DoubleWordPoint[]>(n);
  const auto finite = std::make_unique_for_overwrite<char[]>(n);
  const Conversion conversion{exact_x_,      exact_y_,    cx,
                              cy,            bits,        bounds,
                              narrow_.get(), wide_.get(), double_word_.get(),
                              finite.get()};
  // A thread for every 128 points at most (half a millisecond's work and
  // more), since waking one costs tens of microseconds.
  ConvertOnCores(conversion, n, std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), n / 128 + 1));
  // Up to the first point the doubles cannot hold.
  kept_ = static_cast<size_t>(std::find(finite.get(), finite.get() + n, 0) - finite.get());
  if (!keep_exact) exact_x_ = {}, exact_y_ = {};
}

}  // namespace fx
