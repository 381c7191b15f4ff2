#pragma once
// A pixel's orbit in balls (exact/ball.hpp) of one precision, from an exact
// state: each point a ball holding the exact orbit's, each test decided
// only where its ball lies wholly on one side of the limit. This is how a
// pixel's count is proven past the iterations exact rationals can take.
#include <cstdint>
#include <optional>

#include "deep/orbit/deep_view.hpp"
#include "exact/ball.hpp"
#include "formats/exact_format.hpp"

namespace fx {

class BallOrbit {
 public:
  BallOrbit(DeepRule rule, mpfr_prec_t bits);
  // The exact state before an iteration's test: z, c, and connset2's M met
  // so far.
  void Start(const ExactReal& x, const ExactReal& y, const ExactReal& cx, const ExactReal& cy, const ExactReal& M);

  enum class Turn { kStays, kFires, kUndecided };
  // The iteration's test, x² + y² > L, as the ball of x² + y² proves it
  // (neither where it holds the limit); where it stays, connset2's bounds
  // of M take it in. Step() then completes the iteration.
  Turn Test();
  void Step();
  // connset2's floor(200·M) once the loop has ended, where the bounds of M
  // give one.
  std::optional<std::int32_t> ClosestCount() const;
  // The bounds of connset2's M: M lies in [lo, hi] (each of the balls'
  // bits).
  void MBounds(mpfr_ptr lo, mpfr_ptr hi) const;

  // After a test left undecided: about how many bits more would have
  // decided it, log2 of the ball of |z|²'s width over its midpoint's
  // distance from the limit (+∞ where that is 0 or the bounds are not
  // numbers). Only an estimate, for the next precision to try.
  double ShortfallBits() const;

  const ComplexBall& z() const { return z_; }
  const ComplexBall& c() const { return c_; }
  // connset2's count where every later R is at least `least`: from the
  // bounds of M so far and that one; nothing where they give no one count.
  std::optional<std::int32_t> ClosestCountWith(mpfr_srcptr least) const;

 private:
  DeepRule rule_;
  ComplexBall z_, c_;
  BigReal lo_, hi_;
  // M before the balls, exactly, and the least of the lower and of the
  // upper bounds of R met since (+∞ before any).
  ExactReal M_;
  BigReal least_lo_, least_hi_;
  double least_hi_up_ = 0;  // at least least_hi_
};

}  // namespace fx
