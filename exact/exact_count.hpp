#pragma once
// A pixel's count in exact arithmetic, proven: the slow tier of an exact
// view, which decides what the fast path leaves, and the reference the
// tests hold that path to.
//
// The loop runs first in exact rationals (exact/rational_orbit.hpp), with
// the frame's exact repeat check: every test exact, ties included, and an
// orbit that repeats exactly (c = −2, 0, −1, i) ends there as it would end
// at N. Once its numbers pass kMostRationalBits it goes on in balls
// (exact/ball_orbit.hpp) from that exact state, first at the bits given,
// then at twice as many each time a test (or connset2's ⌊200·M⌋) is not
// proven, up to kMostExactBits. A count is only ever a proven one: where the
// balls at that precision still prove nothing, ExactUndecided is thrown.
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "deep/orbit/direct_orbit.hpp"
#include "exact/rational_orbit.hpp"

namespace fx {

// The most bits a coordinate of the exact rational orbit takes before the
// balls take over (its numbers double in size every iteration).
inline constexpr std::size_t kMostRationalBits = 1 << 14;
// The most bits of a ball's midpoint: some 2.6 MB of numbers a thread.
inline constexpr mpfr_prec_t kMostExactBits = 1 << 20;

// How far the count goes before it gives up: those above, or smaller ones
// where a test reaches the balls or the bound at once.
struct ExactLimits {
  std::size_t rational_bits = kMostRationalBits;
  mpfr_prec_t most_bits = kMostExactBits;
};

class ExactUndecided : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The count of the loop from `start` under the rule's test, k from 1 to N
// (the Overflow of the counter's last step where N is 2147483647 and no
// test fires); the balls start at `first_bits` (at least 64). poll() is
// called every few iterations (the break key: what it throws ends the
// count).
DirectCount CountExactly(DeepRule rule, const ExactStart& start, std::int32_t N, mpfr_prec_t first_bits,
                         const std::function<void()>& poll, const ExactLimits& limits = {});

}  // namespace fx
