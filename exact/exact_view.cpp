#include "exact/exact_view.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "deep/orbit/view_bounds.hpp"
#include "exact/exact_count.hpp"
#include "exact/exact_witness.hpp"
#include "threads/thread_crew.hpp"

namespace fx {
namespace {

// e with 2^(e−1) ≤ |v| < 2^e, v ≠ 0: rounding toward zero never carries
// |v| past a power of two, which the 64 bits hold exactly.
long ExponentOf(const ExactReal& v) {
  BigReal t(64);
  mpfr_set_q(t, v.get(), MPFR_RNDZ);
  return static_cast<long>(mpfr_get_exp(t));
}

// An upper bound of |u| + |v| as a double.
double MagnitudesUp(const ExactReal& u, const ExactReal& v) {
  BigReal s(53), t(53);
  mpfr_set_q(s, u.get(), MPFR_RNDA);
  mpfr_set_q(t, v.get(), MPFR_RNDA);
  mpfr_abs(s, s, MPFR_RNDU);
  mpfr_abs(t, t, MPFR_RNDU);
  mpfr_add(s, s, t, MPFR_RNDU);
  return mpfr_get_d(s, MPFR_RNDU);
}

// The larger of |u| and |v|.
const ExactReal& Larger(const ExactReal& u, const ExactReal& v) { return Abs(u) >= Abs(v) ? u : v; }

// The index of `v` in `values`, which go up, down or stay alike (a
// column's x0 from Xmin by equal steps): found by halving.
int IndexOf(const std::vector<ExactReal>& values, const ExactReal& v) {
  const bool up = values.back() >= values.front();
  size_t lo = 0, hi = values.size() - 1;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const bool before = up ? values[mid] < v : values[mid] > v;
    if (before) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return static_cast<int>(lo);
}

std::string ExactNumberText(const ExactReal& v) {
  char* text = mpq_get_str(nullptr, 10, v.get());
  std::string s = text;
  void (*release)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, s.size() + 1);
  return s;
}

}  // namespace

ViewExponents ExponentsOf(const ExactPlane& plane) {
  ViewExponents e{0, std::nullopt};
  bool any = false;
  auto larger = [&](const ExactReal& v) {
    if (mpq_sgn(v.get()) == 0) return;
    e.largest = any ? std::max(e.largest, ExponentOf(v)) : ExponentOf(v);
    any = true;
  };
  auto finer = [&](const std::vector<ExactReal>& values) {
    if (values.size() < 2) return;
    larger(values.front());
    larger(values.back());
    const ExactReal step = values[1] - values[0];
    if (mpq_sgn(step.get()) == 0) return;
    const long s = ExponentOf(step);
    e.finest = e.finest ? std::min(*e.finest, s) : s;
  };
  finer(plane.x0);
  finer(plane.y0);
  if (plane.x0.size() == 1) larger(plane.x0[0]);
  if (plane.y0.size() == 1) larger(plane.y0[0]);
  if (IsJulia(plane.rule)) larger(plane.a), larger(plane.b);
  return e;
}

namespace {

// Bits in whole limbs, at least one.
mpfr_prec_t WholeLimbs(long bits) { return static_cast<mpfr_prec_t>(std::max((bits + 63) / 64, 1L) * 64); }

}  // namespace

ExactView::ExactView(ExactPlane plane, DeepWay way, const std::function<void()>& poll, long reference_extra)
    : plane_(std::move(plane)), checking_(way == DeepWay::kChecking) {
  const ViewExponents e = ExponentsOf(plane_);
  apart_ = std::max(e.finest ? BitsToTellApart(e.largest, *e.finest) : 64, 64L);
  reference_bits_ = WholeLimbs(apart_ + reference_extra);
  // The slow tier's balls start with 64 bits beyond those, which decide
  // nearly every pixel they are given, and double where they do not.
  slow_bits_ = WholeLimbs(apart_ + 64);
  if (way == DeepWay::kDirect || plane_.N < 1 || plane_.x0.empty() || plane_.y0.empty()) return;
  MakeEngine(engine_, reference_bits_, poll);
}

// In place: the engine's series are made beside it, on threads that hold
// its address.
void ExactView::MakeEngine(std::optional<PerturbationEngine>& into, mpfr_prec_t B,
                           const std::function<void()>& poll) const {
  const DeepRule rule = plane_.rule;
  const int Jr = static_cast<int>(plane_.x0.size()) / 2, Ir = static_cast<int>(plane_.y0.size()) / 2;
  BigReal ref_x(B), ref_y(B), a(B), b(B);
  mpfr_set_q(ref_x, plane_.x0[static_cast<size_t>(Jr)].get(), MPFR_RNDN);
  mpfr_set_q(ref_y, plane_.y0[static_cast<size_t>(Ir)].get(), MPFR_RNDN);
  mpfr_set_q(a, plane_.a.get(), MPFR_RNDN);
  mpfr_set_q(b, plane_.b.get(), MPFR_RNDN);
  PerturbationInputs in;
  in.rule = rule;
  in.N = plane_.N;
  // 200·M of a 64-bit M is exact in 72 bits: the count's floor is exact.
  in.count_bits = 72;
  const unsigned L = EscapeLimit(rule);
  in.bounds = ExactBoundsOf(L);
  // |cx| + |cy| over the view: the pixels' points lie between the first
  // and the last column's, row's.
  const double c1 = IsJulia(rule) ? MagnitudesUp(plane_.a, plane_.b)
                                  : MagnitudesUp(Larger(plane_.x0.front(), plane_.x0.back()),
                                                 Larger(plane_.y0.front(), plane_.y0.back()));
  in.reference_bounds = BoundsOf(B, L, c1);
  if (IsJulia(rule)) {
    // The constant's decimal less its B-bit rounding, every step of the
    // reference's orbits off by it.
    ExactReal da, db;
    mpfr_get_q(da.get(), a);
    mpfr_get_q(db.get(), b);
    in.reference_bounds.constant_error = MagnitudesUp(da - plane_.a, db - plane_.b);
  }
  in.ref_x = ref_x, in.ref_y = ref_y, in.a = a, in.b = b;
  // The reference's point is a binary number: exactly a rational.
  ExactReal rx, ry;
  mpfr_get_q(rx.get(), ref_x);
  mpfr_get_q(ry.get(), ref_y);
  // Each a rational difference and its rounding, some microseconds: a
  // view's thousand of them on every core.
  const size_t columns = plane_.x0.size(), lines = plane_.y0.size();
  in.column.resize(columns);
  in.row.resize(lines);
  constexpr size_t kEach = 32;
  ForEachTaskOnCores(static_cast<int>((columns + lines + kEach - 1) / kEach), AllCores(), [&](int task) {
    const size_t first = static_cast<size_t>(task) * kEach, end = std::min(first + kEach, columns + lines);
    for (size_t i = first; i < end; ++i) {
      if (i < columns) {
        in.column[i] = OffsetOfExact(plane_.x0[i].get(), rx.get(), B + 64);
      } else {
        in.row[i - columns] = OffsetOfExact(plane_.y0[i - columns].get(), ry.get(), B + 64);
      }
    }
  });
  in.witness = [this, B](int J, int I) {
    return ExactWitness(plane_.rule,
                        StartOf(plane_.rule, plane_.x0[static_cast<size_t>(J)], plane_.y0[static_cast<size_t>(I)],
                                plane_.a, plane_.b),
                        4 * B);
  };
  into.emplace(std::move(in), checking_, poll);
}

DirectCount ExactView::Slow(const ExactReal& x0, const ExactReal& y0, const std::function<void()>& poll) const {
  slow_.fetch_add(1, std::memory_order_relaxed);
  return CountExactly(plane_.rule, StartOf(plane_.rule, x0, y0, plane_.a, plane_.b), plane_.N, slow_bits_, poll);
}

void ExactView::CountWhole(const std::function<void()>& poll, int threads) {
  const long WX = static_cast<long>(plane_.x0.size()), WY = static_cast<long>(plane_.y0.size());
  if (!fast() || WX * WY > kMostWholePixels) return;
  std::vector<char> undecided(static_cast<size_t>(WX * WY), 0), finer(undecided.size(), 0);
  const auto slow = [&](int J, int I) {
    try {
      return Slow(plane_.x0[static_cast<size_t>(J)], plane_.y0[static_cast<size_t>(I)], poll);
    } catch (const ExactUndecided&) {
      undecided[static_cast<size_t>(I * WX + J)] = 1;  // Point meets it in its place
      return DirectCount{};
    }
  };
  // The slow tier takes the first pixels the reference leaves, up to its
  // share, at once (beside the fast path's runs); past that share the
  // rest wait for a reference at the raised bits, which decides those its
  // rounding left.
  const mpfr_prec_t raised = WholeLimbs(apart_ + kRaisedExtra);
  const bool raise = raised > reference_bits_;
  const std::int64_t share = WX * WY / kSlowShare;
  std::atomic<std::int64_t> left{0};
  DeepCounts counts = CountWithEngine(
      *engine_, static_cast<int>(WX), static_cast<int>(WY),
      [&](int J, int I) {
        if (raise && left.fetch_add(1, std::memory_order_relaxed) >= share) {
          finer[static_cast<size_t>(I * WX + J)] = 1;
          return DirectCount{};
        }
        return slow(J, I);
      },
      poll, threads);
  std::vector<std::pair<int, int>> waiting;
  for (long i = 0; i < WX * WY; ++i) {
    if (finer[static_cast<size_t>(i)]) waiting.emplace_back(static_cast<int>(i % WX), static_cast<int>(i / WX));
  }
  if (!waiting.empty()) {
    MakeEngine(finer_, raised, poll);
    raised_pixels_ = static_cast<std::int64_t>(waiting.size());
    const DeepCounts more = CountWithEngine(*finer_, waiting, slow, poll, threads);
    for (size_t k = 0; k < waiting.size(); ++k) {
      counts.counts[static_cast<size_t>(waiting[k].second * WX + waiting[k].first)] = more.counts[k];
    }
  }
  whole_ = std::move(counts.counts);
  undecided_ = std::move(undecided);
}

bool ExactView::Row(int I, int first, std::span<DirectCount> out, const std::function<void()>& poll) const {
  if (!whole_.empty()) {
    const size_t start = static_cast<size_t>(I) * plane_.x0.size() + static_cast<size_t>(first);
    for (size_t j = 0; j < out.size(); ++j) {
      if (undecided_[start + j] || whole_[start + j].overflow) return false;
      out[j] = whole_[start + j];
    }
    return true;
  }
  const ExactReal& y0 = plane_.y0[static_cast<size_t>(I)];
  std::vector<PerturbedCount> got(out.size());
  if (fast()) {
    std::vector<std::pair<int, int>> pixels(out.size());
    for (size_t j = 0; j < out.size(); ++j) pixels[j] = {first + static_cast<int>(j), I};
    if (poll) poll();
    engine_->CountMany(pixels.data(), pixels.size(), got.data());
  }
  try {
    for (size_t j = 0; j < out.size(); ++j) {
      if (got[j].count) {
        out[j] = {*got[j].count, false};
        continue;
      }
      if (poll) poll();
      out[j] = Slow(plane_.x0[static_cast<size_t>(first) + j], y0, poll);
      if (out[j].overflow) return false;
    }
  } catch (const ExactUndecided&) {
    return false;
  }
  return true;
}

DirectCount ExactView::Point(const ExactReal& x0, const ExactReal& y0, const std::function<void()>& poll) const {
  const int J = IndexOf(plane_.x0, x0), I = IndexOf(plane_.y0, y0);
  for (const std::optional<PerturbationEngine>* e : {&engine_, &finer_}) {
    if (!*e || !(*e)->usable()) continue;
    const PerturbedCount got = (*e)->Count(J, I);
    if (got.count) return {*got.count, false};
  }
  try {
    return Slow(x0, y0, poll);
  } catch (const ExactUndecided& e) {
    throw ExactUndecided("the count of pixel (" + std::to_string(J) + ", " + std::to_string(I) + "), at x0 = " +
                         ExactNumberText(x0) + ", y0 = " + ExactNumberText(y0) + ", is " + e.what());
  }
}

}  // namespace fx
