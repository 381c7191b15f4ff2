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
// States are compared exactly, never with a tolerance, in every number
// format (formats/number_format.hpp), value by value with the state's Same:
// F::Same holds only for the same number bit for bit (the sign of a zero
// too), and a whole number a state keeps is the same only as itself. The
// lanes of a row compare the machine's states as bytes, which are equal only
// for equal values (padding in a state could only hide a repeat, never make
// one up).
// Every operation of every format gives one result from the same operands,
// so the argument holds in each of them as it stands: a state of doubles,
// extended values or MPFR numbers of the run's precision that comes round
// again, bit for bit, repeats as the machine's singles do.
//
// The check follows Brent: the state is saved at iterations 1, 2, 4, 8, ...
// and every state is compared with the last one saved, which finds any cycle
// within about twice its start plus its length.
#include <cstring>
#include <type_traits>

#include "formats/number_format.hpp"

namespace fx {

// kMachineBytes: the machine's states compared as their bytes instead
// (see Repeats).
template <class State, bool kMachineBytes = false>
class OrbitCycle {
  using Format = typename State::Format;

 public:
  // True when `state` repeats: the loop may stop as if it ran out. When the
  // limit is the largest count the counter of the loop would overflow after
  // its last iteration, and that is raised here instead.
  //
  // The limit is compared as the format's own whole number. Compared as an
  // int (N.value() == kIntMax), the same test led GCC to hold the machine's
  // x on the x87 stack from one iteration to the next and to store and
  // reload it once more before it joins the state compared here: a longer
  // chain from one iteration to the next, connset1's loop a seventh slower.
  bool Settled(const State& state, typename Format::Int N) {
    using Int = typename Format::Int;
    if (steps_ > 0 && Repeats(state)) {
      if (N == Int(Format::kIntMax)) Raise(ErrorKind::Overflow);
      return true;
    }
    if (++steps_ >= limit_) {
      Save(state);
      limit_ *= 2;
      steps_ = 1;  // the saved state itself is not compared with
    }
    return false;
  }

 private:
  // One point's loop compares value by value in the machine's format too:
  // a compare of the bytes there made GCC carry the point from one
  // iteration to the next packed in one integer register, x through a move
  // out of the vector unit and y through a shift and a store and reload as
  // well, a chain longer than the step's own. The lanes of a row, whose
  // states stay in memory anyway, are quicker with the one compare of the
  // bytes. Both answer alike: the machine's states have no padding, and
  // their Same holds exactly where their bytes are equal.
  static constexpr bool kAsBytes = kMachineBytes && kIsSingle<Format>;
  struct Bytes {
    unsigned char bytes[32];
  };
  bool Repeats(const State& state) const {
    if constexpr (kAsBytes) {
      static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= sizeof(Bytes));
      return std::memcmp(&state, saved_.bytes, sizeof state) == 0;
    } else {
      return state.Same(saved_);
    }
  }
  void Save(const State& state) {
    if constexpr (kAsBytes) {
      std::memcpy(saved_.bytes, &state, sizeof state);
    } else {
      saved_ = state;
    }
  }
  std::conditional_t<kAsBytes, Bytes, State> saved_;
  int steps_ = 0;
  int limit_ = 1;
};

// The literal loop: no state is ever taken to repeat.
template <class State>
struct NoOrbitCycle {
  template <class Int>
  bool Settled(const State&, Int) { return false; }
};

}  // namespace fx
