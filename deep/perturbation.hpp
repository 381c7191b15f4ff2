#pragma once
// The fast path of a deep view: each pixel's orbit as a reference orbit
// plus a difference in doubles, carrying a running bound on how far it can
// be from the direct loop's orbit, and deciding each of the loop's tests
// only where the bound proves the direct loop decides it the same way.
// A pixel the doubles cannot decide is tried again with the difference in
// double-words (deep/double_word_tier.cpp), about 106 bits, from where
// their own series leaves it; in views narrower than that series reaches,
// first in the 64-bit extended format, whose rounding is 2^-11 of the
// doubles'. Where none can, the pixel is left to the direct loop, from its
// start.
// The argument is in deep/orbit/bound_terms.hpp and docs/deep_zoom.md.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "deep/orbit/deep_view.hpp"
#include "deep/orbit/pixel_plane.hpp"
#include "deep/orbit/reference_orbit.hpp"
#include "deep/series_skip.hpp"
#include "deep/stretch_table.hpp"
#include "deep/orbit/view_bounds.hpp"

namespace fx {

// The longest loop the fast path takes on: every N but the largest, whose
// last step raises the Overflow. Its reference orbit is kept up to its
// repeat or its end, ReferenceOrbit::PointBytes a point, within the memory
// the run may take.
inline constexpr std::int32_t kLongestPerturbedLoop = 2147483646;
// poll() once every kIterationsPerPoll iterations a loop counts: a pixel
// may take 2^31 of them, and the break key must act at once all the same.
class IterationPoll {
 public:
  static constexpr std::int64_t kIterationsPerPoll = 4096;
  explicit IterationPoll(const std::function<void()>& poll) : poll_(poll) {}
  void Count(std::int64_t iterations) {
    left_ -= iterations;
    if (left_ <= 0) {
      left_ = kIterationsPerPoll;
      if (poll_) poll_();
    }
  }

 private:
  const std::function<void()>& poll_;
  std::int64_t left_ = kIterationsPerPoll;
};

// What the fast path makes of a pixel: the direct loop's count, or nothing
// and the iteration whose test it could not decide.
struct PerturbedCount {
  std::optional<std::int32_t> count;
  std::int64_t undecided_at = 0;
  std::int64_t stretched = 0;  // the tests skipped in whole stretches of the orbit
  // Proven never to escape (trapped_pixel.cpp); without a count, connset2's
  // M lies too near a threshold for any tier but the direct loop.
  bool trapped = false;
};

class BoundCheck;
class WitnessOrbit;

// A view as the engine takes it, whatever loop its pixels' counts are
// those of: the direct loop at the view's bits (the first constructor
// below makes these from the view), or exact arithmetic.
struct PerturbationInputs {
  DeepRule rule = DeepRule::kConnset5;
  std::int32_t N = 0;
  // connset2's count of a pixel that stays, floor(∘(200·M)) in these bits
  // (at least 64; where the loop is exact, enough to hold 200·M exactly).
  mpfr_prec_t count_bits = 64;
  // The pixels' loop: the limits of its tests, and its own rounding of a
  // step (none where it is exact).
  ViewBounds bounds{};
  // The reference's own rounding of a step, in the bits it is made in.
  ViewBounds reference_bounds{};
  // The reference's point (the Julia sets': its start) and the Julia sets'
  // constant as the reference's orbits take it, of the reference's bits.
  mpfr_srcptr ref_x = nullptr, ref_y = nullptr, a = nullptr, b = nullptr;
  std::vector<Offset> column, row;  // each pixel's offset from the reference
  // The checking mode's witness of pixel (J, I): the orbit the bound holds.
  std::function<std::unique_ptr<WitnessOrbit>(int J, int I)> witness;
};

// A pixel's fast path between two iterations: its reference orbit and
// index there, the next iteration k, its difference, bound, offset and the
// terms that enter every step, connset2's bounds of M.
template <class T>
struct PixelState {
  const ReferenceOrbit* orbit;
  std::int64_t m, k;
  T a, b, E;
  T p, q, pq, per_step;
  T M_lo, M_hi;
  std::int64_t stretched = 0;  // the tests skipped in whole stretches of the orbit
};

// Where a pixel took a stretch: its level (2^level steps), the dr its box
// held, and connset2's upper bound of M before it.
template <class T>
struct StretchTaken {
  int level;
  T dr;
  T M_hi_before;
};
// The longest stretch of the pixel's reference from its index whose box
// holds dr = |δ| + E (LengthUp), of at most N − k steps, taken in one step
// (stretch_table.hpp): its difference, bound, connset2's bounds of M
// (`closest`), index, iteration and skipped tests moved on; false, s as it
// was, where none holds. The scalar loop and the lanes both take their
// stretches through this one function. With the rounding upward.
template <class T>
bool TakeLongestStretch(const StretchTableIn<T>& table, std::int64_t N, bool closest, PixelState<T>& s,
                        StretchTaken<T>* taken = nullptr);

// The count of a pixel none of whose tests fired: 0, or connset2's
// floor(200·M) rounded to the view's bits, where every M between the two
// bounds gives the same (the view has at least 64 bits).
PerturbedCount StayedCount(DeepRule rule, std::int64_t N, long double M_lo, long double M_hi, mpfr_prec_t bits);

class PerturbationEngine {
 public:
  // A pixel the doubles keep on is tried for a trap (a proof that it never
  // escapes, trapped_pixel.cpp) before the tests of iterations
  // kFirstTrapTry, twice that, and so on, so that the tries cost at most the
  // steps before them.
  static constexpr std::int64_t kFirstTrapTry = 1 << 16;
  static bool TrapTriedAt(std::int64_t k) { return k >= kFirstTrapTry && (k & (k - 1)) == 0; }
  // The first iteration after k at which a trap is tried.
  static std::int64_t NextTrapTry(std::int64_t k) {
    std::int64_t next = kFirstTrapTry;
    while (next <= k) next *= 2;
    return next;
  }

  // With `checking`, every iteration of every pixel is held to the direct
  // loop run beside it: |z_D − (Z + δ)| ≤ E, and each decided test and
  // connset2's M as decided; a violation throws std::logic_error. The
  // reference is the point of pixel (Jr, Ir). poll() runs every few
  // iterations while the references and series are made, on this thread
  // and the one that makes a series beside it; what it throws ends the
  // engine's making and is thrown on.
  PerturbationEngine(const DeepView& view, const PixelPlane& plane, bool checking, int Jr, int Ir,
                     const std::function<void()>& poll = {});
  // The same from inputs made otherwise (an exact view's); the view is
  // beyond the engine where N is.
  PerturbationEngine(PerturbationInputs inputs, bool checking, const std::function<void()>& poll = {});

  // False where the view is beyond it (N = 2147483647, whose last step
  // raises the Overflow; fewer than 64 bits; a reference point the doubles
  // cannot hold; references that would not fit in the memory the process
  // may take, platform/memory_room): every pixel goes to the direct loop.
  bool usable() const { return usable_; }
  // The direct loop's count of pixel (J, I), or nothing where the bound
  // cannot prove it. Safe to call from several threads at once.
  PerturbedCount Count(int J, int I) const;
  // Count of each of the n pixels, in the vector lanes where the machine
  // has them (not in the checking mode, which holds the scalar loop).
  void CountMany(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out) const;
  // CountMany in two passes: the doubles for each of the n pixels, then the
  // tiers after them for a pixel they leave, which may wait for the
  // double-words' series: a caller that takes the first pass over the
  // whole view first lets that series be made meanwhile.
  void FirstTier(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out) const;
  void LaterTiers(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out) const;
  // Whether LaterTiers would start at once: their series are made.
  bool LaterTiersReady() const;
  // The tests the doubles' series (or, `wide`, the extended format's)
  // skips at every pixel's start; 0 where that tier is not tried. The
  // extended one waits for its series.
  std::int64_t SeriesSteps(bool wide) const;
  // The doubles alone, in the lanes (which must be there) or the scalar
  // loop: the two give the same, and the same state bit for bit where
  // each pixel ends (in `last` where given), which the tests hold.
  void DoubleTier(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out, bool lanes,
                  PixelState<double>* last = nullptr) const;
  // The double-word tier alone, from where its series leaves the pixel
  // (in the checking mode, held to the direct loop as every tier is).
  PerturbedCount DoubleWordCount(int J, int I) const;
  // The same for n pixels, in the lanes (which must be there; not in the
  // checking mode) or the scalar loop: the two give the same, and the same
  // bound bit for bit at each pixel's last iteration (in `last_bounds`
  // where given), which the tests hold.
  void DoubleWordMany(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out, bool lanes,
                      double* last_bounds = nullptr) const;

 private:
  // From where the view's series leaves the pixel; its state at the end
  // in `last`, where given.
  template <bool kCheck, class T>
  PerturbedCount Perturbed(int J, int I, PixelState<T>* last = nullptr) const;
  // Where a pixel starts, its offset (dx, dy) from the reference in any
  // format V and err the offset's error: connset5 at 0 = Z_0, adding Δc
  // every step and its error with it; connset2 at its point c, Z_1 + Δc;
  // the Julia sets at their point, the view's reference start plus Δ,
  // whose error enters once.
  template <class V, class T>
  struct Place {
    const ReferenceOrbit* orbit;
    std::int64_t m;
    V a, b, p, q;
    T E, per_step;
  };
  template <class V, class T>
  Place<V, T> PlaceOf(V dx, V dy, T err) const {
    if (view_.rule == DeepRule::kConnset5) return {from_zero_.get(), 0, V{}, V{}, dx, dy, T{0}, err};
    if (view_.rule == DeepRule::kConnset2) return {from_zero_.get(), from_zero_->After(0), dx, dy, dx, dy, err, err};
    return {view_start_.get(), 0, dx, dy, V{}, V{}, err, T{0}};
  }
  // These two with the rounding upward, which the caller sets.
  template <class T>
  PixelState<T> StartOf(int J, int I) const;
  // StartOf's state moved on past the iterations the view's series skips,
  // each held to the direct loop in the checking mode.
  template <class T>
  PixelState<T> SkippedStart(int J, int I, BoundCheck* check) const;
  template <class T>
  void MovedPast(PixelState<T>& s, const SeriesSkip<T>& skip, const SeriesStart<T>& at) const;
  void StartsInLanes(const std::pair<int, int>* pixels, std::size_t n, PixelState<double>* out) const;
  template <class T>
  std::unique_ptr<SeriesSkip<T>> MadeSkip(bool checking) const;
  template <class T>
  void MakeStretches(ReferenceRoom& room);
  std::unique_ptr<DoubleWordSkip> MadeWordSkip(bool checking) const;
  // Where the pixels start on the series' reference: connset2 one step on.
  std::int64_t SeriesStartIndex() const;
  double WordReach() const;
  enum class Turn { kOn, kEscaped, kUndecided, kStayed };
  // The longest stretch of the pixel's reference from its index whose box
  // holds it, in one step (stretch_table.hpp), each skipped iteration held
  // to the direct loop in the checking mode; false, the state as it was,
  // where none does. With the rounding upward.
  template <class T>
  bool Stretched(PixelState<T>& s, BoundCheck* check) const;
  template <class T>
  const StretchTableIn<T>* StretchesOf(const ReferenceOrbit* orbit) const {
    if constexpr (std::is_same_v<T, double>) {
      return orbit == from_zero_.get() ? zero_stretches_.get() : start_stretches_.get();
    } else {
      return orbit == from_zero_.get() ? zero_stretches_wide_.get() : start_stretches_wide_.get();
    }
  }
  template <class T>
  Turn Iterate(PixelState<T>& s, BoundCheck* check) const;
  template <class T>
  PerturbedCount Outcome(Turn turn, const PixelState<T>& s) const;
  template <bool kCheck, class T>
  PerturbedCount Run(PixelState<T> s, BoundCheck* check, PixelState<T>* last = nullptr) const;
  // A pixel proven never to escape from its state s, before the test of
  // iteration s.k, and its count then (none where its bounds of M give
  // none); nothing where no trap is found.
  std::optional<PerturbedCount> Trapped(const PixelState<double>& s) const;
  // The two kinds of trap, with the rounding upward: the state whose
  // bounds of M give the count.
  std::optional<PixelState<double>> TrappedOnReference(const PixelState<double>& s) const;
  std::optional<PixelState<double>> TrappedAsPoint(const PixelState<double>& s) const;
  // The double-word tier for each of n pixels (double_word_tier.cpp).
  template <bool kCheck>
  void DoubleWordTier(const std::pair<int, int>* pixels, std::size_t n, PerturbedCount* out, bool lanes,
                      double* last_bounds) const;

  // Made once the view's inputs are known; leaves usable_ false where the
  // view is beyond the engine.
  void Init(PerturbationInputs inputs);

  DeepView view_;  // its rule, N, and the bits connset2's count is rounded to
  std::function<std::unique_ptr<WitnessOrbit>(int J, int I)> witness_;
  bool checking_;
  bool usable_ = false;
  ViewBounds bounds_{};
  double constant_error_ = 0;  // the reference's constant's distance from the pixels' (ViewBounds)
  std::vector<Offset> column_, row_;  // each pixel's offset from the reference
  std::unique_ptr<ReferenceOrbit> from_zero_;  // the orbit of 0, where every rebase goes
  std::unique_ptr<ReferenceOrbit> view_start_;  // the Julia sets: the orbit of the view's reference point
  // The first iterations of every pixel, in each format. The later
  // tiers' are made beside the double tier, which needs none of them.
  std::unique_ptr<SeriesSkip<double>> skip_;
  std::shared_future<std::unique_ptr<SeriesSkip<long double>>> skip_wide_;
  std::shared_future<std::unique_ptr<DoubleWordSkip>> skip_words_;
  // Whether the extended format is tried between the doubles and the
  // double-words: only where the view is narrower than the double-words'
  // series reaches (their components flush below dw::kTiny), for the
  // double-words decide, from their series, every pixel the extended
  // format does at about its cost. The references, and skip_wide_, keep
  // that format only then.
  bool wide_tier_ = true;
  bool word_tier_ = true;  // whether the double-word tier is tried (Init)
  // Whole stretches of the orbit of 0 and, for the Julia sets, of the
  // view's reference (none where they would not fit in the memory).
  std::unique_ptr<StretchTable> zero_stretches_, start_stretches_;
  // The same in the extended format, made with its series where that tier
  // is tried: its differences lie below the doubles' range.
  std::unique_ptr<WideStretchTable> zero_stretches_wide_, start_stretches_wide_;
  // The break key's poll: while the engine is made, and every few thousand
  // iterations of a pixel.
  std::function<void()> poll_;
};

}  // namespace fx
