#pragma once
// The direct loop of the z² + c pictures in the view's arithmetic, as the
// rules read: at iteration k, X2 = x·x, Y2 = y·y, the test X2 + Y2 > limit
// (its count k), connset2's M = R where R < M, then y = (2·x)·y + cy and
// x = (X2 − Y2) + cx, every operation rounded to the view's bits. The loop
// head is the frame's: k from 1 to N, a state repeated bit for bit ends the
// loop as if it ran out, and the counter's step past 2147483647 is an
// Overflow. This is what the fast path is held to, pixel for pixel.
#include <cstdint>
#include <functional>

#include "deep/orbit/big_real.hpp"
#include "deep/orbit/deep_view.hpp"

namespace fx {

// A pixel's count, or the Overflow its loop raises.
struct DirectCount {
  std::int32_t count = 0;
  bool overflow = false;
  bool operator==(const DirectCount&) const = default;
};

// One orbit of the direct loop, stepped from outside (the checking mode
// runs it beside the fast path) or run whole by DirectLoop.
class DirectOrbit {
 public:
  DirectOrbit(DeepRule rule, mpfr_prec_t bits);
  // The state before iteration 1 for the pixel's point (x0, y0); `a`, `b`
  // are the Julia sets' constant (unused by the connection sets).
  void Start(mpfr_srcptr x0, mpfr_srcptr y0, mpfr_srcptr a, mpfr_srcptr b);
  // The state of the point (sx, sy) under z² + (cx, cy), M = 4.
  void StartAt(mpfr_srcptr sx, mpfr_srcptr sy, mpfr_srcptr cx, mpfr_srcptr cy);
  // Iteration k up to its test: true when the test fired. Otherwise
  // connset2's M is updated; Step() then completes the iteration.
  bool Test();
  void Step();
  // The count once the loop has ended: escaped, at iteration k, or 0 for a
  // point that stayed.
  std::int32_t Finish(std::int32_t escaped) const;
  // True when the whole state equals `other`'s bit for bit.
  bool SameState(const DirectOrbit& other) const;
  void CopyState(const DirectOrbit& from);

  mpfr_srcptr x() const { return x_; }
  mpfr_srcptr y() const { return y_; }
  mpfr_srcptr M() const { return M_; }

 private:
  DeepRule rule_;
  BigReal x_, y_, M_;
  BigReal cx_, cy_;
  BigReal X2_, Y2_, R_;
};

// When the frame's loop head saves its state for the exact repeat check
// and compares with it (orbit/orbit_cycle.hpp, Brent's way): each state is
// compared with the one saved last, none before the first save; the first
// state is saved, and again each time the states since the last save,
// that one counted, reach 2, 4, 8, ... For the loops over MPFR states (the
// direct loop, the reference orbit, the exact one).
class RepeatSchedule {
 public:
  // Whether the state before this iteration is compared with the saved one.
  bool Compares() const { return steps_ > 0; }
  // Counts the iteration: true where its state is to be saved.
  bool Saves() {
    if (++steps_ < limit_) return false;
    limit_ *= 2;
    steps_ = 1;  // the saved state itself is not compared with
    return true;
  }

 private:
  std::int64_t steps_ = 0, limit_ = 1;
};

// The whole loop of one pixel, with the repeat check.
class DirectLoop {
 public:
  DirectLoop(DeepRule rule, mpfr_prec_t bits) : rule_(rule), bits_(bits), orbit_(rule, bits), saved_(rule, bits) {}
  // poll() runs every few iterations (the break key): what it throws ends
  // the loop.
  DirectCount Count(mpfr_srcptr x0, mpfr_srcptr y0, mpfr_srcptr a, mpfr_srcptr b, std::int32_t N,
                    const std::function<void()>& poll = {});
  DeepRule rule() const { return rule_; }
  mpfr_prec_t bits() const { return bits_; }

 private:
  DeepRule rule_;
  mpfr_prec_t bits_;
  DirectOrbit orbit_, saved_;
};

}  // namespace fx
