#pragma once
// Exact periodicity checking. An iteration carries its whole state (the
// point, and whatever else the rule keeps) to the next one; once that state
// comes round to a value it had before, bit for bit, every later iteration
// repeats earlier ones in which no stopping test fired, so none ever will:
// the loop's outcome is what it would be after its last iteration. States are
// compared exactly, as bytes, never with a tolerance.
//
// The check follows Brent: the state is saved at iterations 1, 2, 4, 8, ...
// and every state is compared with the last one saved, which finds any cycle
// within about twice its start plus its length.
#include <cstring>
#include <type_traits>

#include "common/arith.hpp"

namespace fx {

class OrbitCycle {
 public:
  // True when `state` repeats: the loop may stop as if it ran out. When the
  // limit is 32767 the counter of the loop would overflow after its last
  // iteration, and that is raised here instead.
  template <class State>
  bool Settled(const State& state, Int16 N) {
    static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= sizeof saved_);
    if (steps_ > 0 && std::memcmp(&state, saved_, sizeof state) == 0) {
      if (N == Int16(32767)) Raise(ErrorKind::Overflow);
      return true;
    }
    if (++steps_ >= limit_) {
      std::memcpy(saved_, &state, sizeof state);
      limit_ *= 2;
      steps_ = 1;  // the saved state itself is not compared with
    }
    return false;
  }

 private:
  unsigned char saved_[32];
  int steps_ = 0;
  int limit_ = 1;
};

// The literal loop: no state is ever taken to repeat.
struct NoOrbitCycle {
  template <class State>
  bool Settled(const State&, Int16) { return false; }
};

}  // namespace fx

// A variant whose rule is written once as Rule<Cycle>(x0, y0, N): its
// literal PointCount runs it unwatched, its PointCountFast with the check.
#define FX_LITERAL_AND_FAST_POINT_COUNT(Variant, Rule)                    \
  ::fx::Int16 Variant::PointCount(::fx::Real x0, ::fx::Real y0, ::fx::Int16 N) const {     \
    return Rule<::fx::NoOrbitCycle>(x0, y0, N);                            \
  }                                                                        \
  ::fx::Int16 Variant::PointCountFast(::fx::Real x0, ::fx::Real y0, ::fx::Int16 N) const { \
    return Rule<::fx::OrbitCycle>(x0, y0, N);                              \
  }
