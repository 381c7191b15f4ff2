/*
 * Adapts a BallOrbit to the WitnessOrbit interface: Test() settles an iteration's test and, unless
 * it fires, refreshes the bounds on M, and Step() then moves the balls on.
 */
#include "exact/exact_witness.hpp"

#include <stdexcept>

#include "exact/ball_orbit.hpp"

namespace fx {
namespace {

class BallWitness final : public WitnessOrbit {
 public:
  BallWitness(DeepRule rule, const ExactStart& start, mpfr_prec_t bits)
      : balls_(rule, bits), lo_(bits), hi_(bits) {
    balls_.Start(start.sx, start.sy, start.cx, start.cy, ExactReal(4));
  }
  mpfr_srcptr x() const override { return balls_.z().x(); }
  mpfr_srcptr y() const override { return balls_.z().y(); }
  mpfr_srcptr radius() const override { return balls_.z().r(); }
  bool Test() override {
    const BallOrbit::Turn turn = balls_.Test();
    // A ball too wide to settle the test can confirm neither outcome, so this throws instead of
    // picking one.
    if (turn == BallOrbit::Turn::kUndecided) throw std::logic_error("the exact witness cannot decide a test");
    fired_ = turn == BallOrbit::Turn::kFires;
    // Once a test fires, lo_ and hi_ keep what the previous test left.
    if (!fired_) balls_.MBounds(lo_, hi_);
    return fired_;
  }
  mpfr_srcptr MLow() const override { return lo_; }
  mpfr_srcptr MHigh() const override { return hi_; }
  void Step() override { balls_.Step(); }

 private:
  BallOrbit balls_;
  BigReal lo_, hi_;
  bool fired_ = false;
};

}  // namespace

std::unique_ptr<WitnessOrbit> ExactWitness(DeepRule rule, const ExactStart& start, mpfr_prec_t bits) {
  return std::make_unique<BallWitness>(rule, start, bits);
}

}  // namespace fx
