#pragma once
// An exact view of one of the z² + c pictures: every pixel's point the
// exact rational the frame's formulas give, every count the rule's in exact
// arithmetic, proven. The fast path of deep/ bounds each pixel's distance
// from its exact orbit (the argument in docs/deep_zoom.md, "Exact views"):
// its reference orbit, made at bits the view chooses, is bounded against
// the pixels' exact constant, the pixels' own loop has no rounding, and
// every test is exact; what it cannot decide goes to the slow tier
// (exact/exact_count.hpp).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "deep/deep_picture.hpp"
#include "deep/perturbation.hpp"
#include "formats/exact_format.hpp"

namespace fx {

// The view: its rule and N, each column's x0 and each row's y0, and the
// Julia sets' constant.
struct ExactPlane {
  DeepRule rule = DeepRule::kConnset5;
  std::int32_t N = 0;
  std::vector<ExactReal> x0, y0;
  ExactReal a, b;
};

// How many bits a binary format needs to tell a view's pixels apart: where
// the largest coordinate is below 2^largest and the finest spacing between
// neighbouring pixels at least 2^(finest − 1), a number of that many bits
// has an ulp of at most half the spacing.
inline long BitsToTellApart(long largest, long finest) { return largest - finest + 1; }

// The binary exponents of a view's points: e with 2^(e−1) ≤ |v| < 2^e of its
// largest coordinate (the Julia sets' constant among them) and of its finest
// spacing (nothing where every pixel has the same point).
struct ViewExponents {
  long largest;
  std::optional<long> finest;
};
ViewExponents ExponentsOf(const ExactPlane& plane);

// The most pixels counted at once (their counts take 8 bytes each).
inline constexpr long kMostWholePixels = 1L << 22;

// The reference's bits beyond those that tell the view's pixels apart:
// first kReferenceExtra; where the pixels it leaves pass one in kSlowShare
// of the view, those past that share go to a reference of kRaisedExtra
// more, whose rounding lies below what the double-words resolve of an
// offset (so that more bits would decide no more of them), and the slow
// tier takes what that one leaves.
inline constexpr long kReferenceExtra = 32, kRaisedExtra = 128, kSlowShare = 1024;

class ExactView {
 public:
  // kDirect: every pixel the slow tier's; kChecking: the fast path's bound
  // held to each pixel's exact orbit at every iteration.
  // poll() runs while the fast path's references and series are made (the
  // break key: what it throws ends the making and is thrown on).
  // reference_extra: the first reference's bits beyond the view's (the
  // tests take fewer, to meet the raise).
  ExactView(ExactPlane plane, DeepWay way, const std::function<void()>& poll = {},
            long reference_extra = kReferenceExtra);

  // Every pixel of the view counted at once, on `threads` threads (0: one
  // a core), the work shared as deep/ shares a view's: Row then reads
  // them. Nothing where the fast path does not take the view, or the view
  // has more than kMostWholePixels. What poll() throws (the break key)
  // ends it, leaving nothing counted.
  void CountWhole(const std::function<void()>& poll, int threads = 0);
  // The counts of row I's columns [first, first + out.size()), each
  // proven: false, with `out` partly set, where one of them is the
  // Overflow or cannot be proven (Point meets it in its place). poll()
  // between pixels and inside long ones.
  bool Row(int I, int first, std::span<DirectCount> out, const std::function<void()>& poll) const;
  // The count of the point (x0, y0), one of the view's, by the slow tier:
  // what cannot be proven is an error naming the pixel and its point.
  DirectCount Point(const ExactReal& x0, const ExactReal& y0, const std::function<void()>& poll) const;

  // The reference's bits, and whether the fast path takes the view.
  mpfr_prec_t reference_bits() const { return reference_bits_; }
  bool fast() const { return engine_ && engine_->usable(); }
  // How many pixels the slow tier has counted.
  std::int64_t slow_pixels() const { return slow_.load(std::memory_order_relaxed); }
  // How many pixels CountWhole gave the reference at raised bits (0: it
  // made none).
  std::int64_t raised_pixels() const { return raised_pixels_; }

 private:
  DirectCount Slow(const ExactReal& x0, const ExactReal& y0, const std::function<void()>& poll) const;
  void MakeEngine(std::optional<PerturbationEngine>& into, mpfr_prec_t B, const std::function<void()>& poll) const;

  ExactPlane plane_;
  bool checking_ = false;
  long apart_ = 64;  // the bits that tell the pixels apart
  mpfr_prec_t reference_bits_ = 0, slow_bits_ = 64;
  // The whole view's counts, where counted at once (WX a row), and which
  // of them could not be proven.
  std::vector<DirectCount> whole_;
  std::vector<char> undecided_;
  std::optional<PerturbationEngine> engine_, finer_;  // finer_: at the raised bits, where made
  std::int64_t raised_pixels_ = 0;
  mutable std::atomic<std::int64_t> slow_{0};
};

}  // namespace fx
