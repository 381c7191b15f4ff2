#include "exact/exact_count.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "exact/ball_orbit.hpp"
#include "exact/orbit_trap.hpp"

namespace fx {
namespace {

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

// When the balls first look for a cycle their orbit is drawn to (then at
// twice as many iterations each time: the looks cost a few of the
// iterations before them, and a pixel drawn to a cycle is caught within
// twice the iterations it takes to come near), and the longest period
// they look for: the points of the iterations just before a look are
// kept for it.
constexpr std::int64_t kTrapEvery = 1024;
constexpr int kLongestCycle = 64;

// The precision of the balls' next try, after one of `bits` from
// iteration k left the test of iteration j undecided, `shortfall` bits
// short (BallOrbit::ShortfallBits). A ball's radius grows about as fast
// whatever its bits, so these bits lasted j − k iterations and about
// bits·(N − k)/(j − k) would last to N; past what this test alone lacked,
// and 32 beyond, but at least a quarter more (a pixel short again and
// again reaches the largest precision in some tens of tries) and at most
// twice as many. Where the shortfall is not known (a midpoint on the
// limit itself), twice as many. Any choice is proven; this one only
// spares a pixel just short of its bits the cost of twice them.
mpfr_prec_t NextBits(mpfr_prec_t bits, double shortfall, std::int64_t k, std::int64_t j, std::int64_t N) {
  if (!(shortfall < static_cast<double>(bits))) return 2 * bits;
  const double lasting = static_cast<double>(bits) * static_cast<double>(N - k + 1) / static_cast<double>(j - k + 1);
  const double wanted = std::max(lasting, static_cast<double>(bits) + shortfall) + 32;
  return std::clamp(static_cast<mpfr_prec_t>(std::ceil(std::min(wanted, 2.0 * static_cast<double>(bits)))),
                    bits + bits / 4, 2 * bits);
}

DirectCount Escaped(DeepRule rule, std::int64_t k) {
  return {rule == DeepRule::kFillset11 ? 7 : static_cast<std::int32_t>(k), false};
}

// A loop that ran out: the counter's step past the largest count is the
// Overflow; else 0, or connset2's ⌊200·M⌋.
DirectCount RanOut(DeepRule rule, std::int32_t N, std::int32_t closest) {
  if (N == kLargest) return {0, true};
  return {rule == DeepRule::kConnset2 ? closest : 0, false};
}

// Whether the orbit at `balls` (whose last kLongestCycle points are in
// `recent`, the oldest first) is proven never to escape: the period whose
// point came back nearest, and disks a few times that distance about the
// point (orbit_trap.hpp). `least` then bounds every later |z|² below.
bool Trapped(const BallOrbit& balls, unsigned long L, std::vector<ComplexBall>& recent, mpfr_ptr least) {
  BigReal d(kRadiusBits), best(kRadiusBits), radius(kRadiusBits);
  mpfr_set_inf(best, 1);
  int period = 0;
  for (int p = 1; p <= kLongestCycle; ++p) {
    balls.z().DistanceUp(d, recent[static_cast<size_t>(kLongestCycle - p)]);
    if (mpfr_less_p(d, best)) mpfr_set(best, d, MPFR_RNDU), period = p;
  }
  if (period == 0) return false;
  for (unsigned long times : {4UL, 32UL}) {
    mpfr_mul_ui(radius, best, times, MPFR_RNDU);
    mpfr_max(radius, radius, balls.z().r(), MPFR_RNDU);
    if (TrappedCycle(balls.z(), balls.c(), L, period, radius, least)) return true;
  }
  return false;
}

}  // namespace

DirectCount CountExactly(DeepRule rule, const ExactStart& start, std::int32_t N, mpfr_prec_t first_bits,
                         const std::function<void()>& poll, const ExactLimits& limits) {
  // The frame's loop head: the state compared with the one saved last
  // (RepeatSchedule) before each iteration. In exact arithmetic a repeat
  // only ends the loop where running on would end it with the same count.
  RationalOrbit orbit(rule, start), saved(rule, start);
  RepeatSchedule repeats;
  std::int64_t k = 1;
  for (; k <= N; ++k) {
    if (repeats.Compares() && orbit.SameZ(saved)) return RanOut(rule, N, ClosestCount(orbit.M()));
    if (repeats.Saves()) saved.CopyZ(orbit);
    if (orbit.Test()) return Escaped(rule, k);
    orbit.Step();
    if (poll && k % 64 == 0) poll();
    if (orbit.Bits() > limits.rational_bits) {
      ++k;
      break;
    }
  }
  if (k > N) return RanOut(rule, N, ClosestCount(orbit.M()));
  // Iteration k onwards in balls, from the exact state before its test.
  double shortfall = HUGE_VAL;
  std::int64_t short_at = k;
  for (mpfr_prec_t bits = std::max<mpfr_prec_t>(first_bits, 64); bits <= limits.most_bits;
       bits = NextBits(bits, shortfall, k, short_at, N)) {
    shortfall = HUGE_VAL;
    BallOrbit balls(rule, bits);
    balls.Start(orbit.x(), orbit.y(), orbit.cx(), orbit.cy(), orbit.M());
    std::vector<ComplexBall> recent;
    BigReal least(bits), zero(kRadiusBits);
    mpfr_set_zero(zero, 1);
    std::int64_t j = k, look = kTrapEvery;
    bool proven = true;
    for (; j <= N; ++j) {
      // A look for a cycle kTrapEvery iterations in, then at twice as many
      // each time, from the points of the kLongestCycle before it.
      const std::int64_t since = j - k;
      if (since >= look - kLongestCycle && since < look) {
        if (recent.empty()) {
          recent.reserve(kLongestCycle);
          for (int i = 0; i < kLongestCycle; ++i) recent.emplace_back(bits);
        }
        recent[static_cast<size_t>(since - (look - kLongestCycle))].SetDisk(balls.z(), zero);
      } else if (since == look) {
        look *= 2;
        if (Trapped(balls, EscapeLimit(rule), recent, least)) {
          if (rule != DeepRule::kConnset2 || N == kLargest) return RanOut(rule, N, 0);
          if (const std::optional<std::int32_t> closest = balls.ClosestCountWith(least)) {
            return RanOut(rule, N, *closest);
          }
        }
      }
      const BallOrbit::Turn turn = balls.Test();
      if (turn == BallOrbit::Turn::kFires) return Escaped(rule, j);
      if (turn == BallOrbit::Turn::kUndecided) {
        shortfall = balls.ShortfallBits(), short_at = j;
        proven = false;
        break;
      }
      balls.Step();
      if (poll && j % 16 == 0) poll();
    }
    if (!proven) continue;
    if (rule != DeepRule::kConnset2 || N == kLargest) return RanOut(rule, N, 0);
    if (const std::optional<std::int32_t> closest = balls.ClosestCount()) return RanOut(rule, N, *closest);
  }
  throw ExactUndecided("not proven in exact arithmetic within " + std::to_string(limits.most_bits) + " bits");
}

}  // namespace fx
