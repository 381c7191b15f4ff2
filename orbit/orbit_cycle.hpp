#pragma once
// Exact periodicity checking. An orbit rule hands its whole state from one
// iteration to the next (the point, and whatever else the rule keeps): the
// step and the stopping tests read only that state, the iteration number k
// and the picture's constants, and every other name is set afresh within the
// iteration. k goes only into the count of a test that fires, or into the
// state together with a value that cannot come back (a new smallest value so
// far), which a cycle therefore never sees. Once the state comes round to a
// value it had before, bit for bit, every later iteration repeats earlier
// ones in which no stopping test fired and nothing failed, so none ever
// will: the loop ends as it would after its last iteration. What the rule
// makes of its final state must then read only what is the same all round
// the cycle: a smallest value so far is, the current point is not.
//
// States are compared exactly, as bytes, never with a tolerance; bytes that
// are equal hold equal values, so padding in a state could only hide a
// repeat, never make one up.
//
// The check follows Brent: the state is saved at iterations 1, 2, 4, 8, ...
// and every state is compared with the last one saved, which finds any cycle
// within about twice its start plus its length.
#include <cstring>
#include <type_traits>

#include "machine/arith.hpp"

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
