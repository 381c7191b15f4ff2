#pragma once
// A point's loop, written once as a rule of single iterations, run either for
// one point or for a whole row of points several at a time. One orbit is a
// chain of extended-precision operations, each waiting for the one before;
// the orbits of different points are independent, so stepping a few of them
// in turn keeps the processor busy while each one waits. Every point still
// gets exactly the count of its own loop.
//
// An orbit rule is written once, as a template over its number format F
// (formats/number_format.hpp), and gives the loop of one point in pieces:
//   using Format = F; Real, Int  the format and its names
//   using State = ...;  the whole state an iteration hands to the next, with
//                       its Format and Same(other) (orbit/orbit_cycle.hpp);
//                       in the machine's format trivially copyable, best
//                       without padding
//   State Start(x0, y0) const;  the state before iteration 1
//   bool Step(State& s, Int k, Int& count, x0, y0) const;
//       iteration k; true when a stopping test fired (count set)
//   Int Finish(const State& s, Int count) const;  the point's count
//       once the loop has ended (StopCount: the count as the loop left it);
//       it may read only what a cycle of states leaves unchanged (see
//       orbit/orbit_cycle.hpp), since the checked loop ends anywhere in one
//   static constexpr RowWay kRowWay;  how the fast frame runs a whole row
//   bool RowCounts(x0s, y0, N, counts) const;  with RowWay::kWholeRow only:
//       the counts of the loop with the check of orbit/orbit_cycle.hpp for
//       a whole row, or false to leave the row to it point by point
#include <concepts>
#include <span>

#include "formats/number_format.hpp"
#include "machine/break_key.hpp"
#include "orbit/orbit_cycle.hpp"

namespace fx {

// How a rule's points of one row are run by the fast frame: one after the
// other, several in flight at once, or by the rule itself.
enum class RowWay { kPointByPoint, kInterleaved, kWholeRow };

template <class R>
concept OrbitRule = requires(const R rule, typename R::State s, typename R::Int k, typename R::Int& count,
                             typename R::Real v) {
  { rule.Start(v, v) } -> std::same_as<typename R::State>;
  { rule.Step(s, k, count, v, v) } -> std::same_as<bool>;
  { rule.Finish(s, k) } -> std::same_as<typename R::Int>;
  { R::kRowWay } -> std::convertible_to<RowWay>;
} && (!kIsSingle<typename R::Format> || std::is_trivially_copyable_v<typename R::State>) &&
    (R::kRowWay != RowWay::kWholeRow ||
     requires(const R rule, std::span<const typename R::Real> x0s, typename R::Real v, typename R::Int n,
              std::span<typename R::Int> counts) {
       { rule.RowCounts(x0s, v, n, counts) } -> std::same_as<bool>;
     });

// The state of a rule whose iteration hands on the point alone.
template <class F>
struct OrbitPointOf {
  using Format = F;
  typename F::Real x, y;
  bool Same(const OrbitPointOf& o) const { return F::Same(x, o.x) && F::Same(y, o.y); }
};
using OrbitPoint = OrbitPointOf<SingleFormat>;
static_assert(sizeof(OrbitPoint) == 2 * sizeof(Real), "no padding to hide a repeat");

// A stopping test that fired at iteration k: the count is k, the loop ends.
template <class Int>
bool StopAt(Int& count, const Int& k) {
  count = k;
  return true;
}

// The Finish of a rule whose count is the one its loop leaves.
struct StopCount {
  template <class State, class Int>
  Int Finish(const State&, Int count) const { return count; }
};

// One turn of a point's loop, the test of k ≤ N passed: true when it ends
// the loop, because the state repeats (never, for NoOrbitCycle) or a stopping
// test fired.
template <class Cycle, class Rule>
bool OrbitTurn(const Rule& rule, Cycle& cycle, typename Rule::State& s, typename Rule::Int k,
               typename Rule::Int& count, In<typename Rule::Real> x0, In<typename Rule::Real> y0,
               typename Rule::Int N) {
  return cycle.Settled(s, N) || rule.Step(s, k, count, x0, y0);
}

// The break key inside a point's loop, in the formats whose loop may run
// for minutes (kIterationsPerBreakPoll above 0): looked at once every that
// many iterations, where `until` runs out. A press ends the point there
// with the break error, as it would end the picture before the next
// point.
template <class F>
struct LoopBreakPoll {
  static constexpr int kEvery = F::kIterationsPerBreakPoll;
  int until = kEvery;
  // True when the key was pressed.
  bool Pressed() {
    if constexpr (kEvery > 0) {
      if (--until == 0) {
        until = kEvery;
        return BreakPressed();
      }
    }
    return false;
  }
};

// The loop of one point, watched by `Cycle` (NoOrbitCycle: the literal loop).
template <template <class> class Cycle, OrbitRule Rule>
typename Rule::Int OrbitCount(const Rule& rule, In<typename Rule::Real> x0, In<typename Rule::Real> y0,
                              typename Rule::Int N) {
  using Int = typename Rule::Int;
  Cycle<typename Rule::State> cycle;
  LoopBreakPoll<typename Rule::Format> poll;
  typename Rule::State s = rule.Start(x0, y0);
  Int count = 0;
  for (Int k = 1; k <= N; ++k) {
    if (OrbitTurn(rule, cycle, s, k, count, x0, y0, N)) break;
    if (poll.Pressed()) Raise(ErrorKind::Break);
  }
  return rule.Finish(s, count);
}

// Points in flight: on the x87 chain of z² + c, two lanes gave about 1.8
// times the points per second of one core, four about 2.5, more no clear
// gain. With every core busy, though, four lanes gain nothing over two:
// cores that share their execution units then run out of them, and two
// lanes leave the picture on all cores as fast while scaling better.
inline constexpr int kOrbitLanes = 2;

// counts[J] = OrbitCount<OrbitCycle>(rule, x0s[J], y0, N) for the whole row,
// with kLanes points in flight: a lane whose point is done takes the next
// column. Returns false, leaving the row to be computed point by point,
// when any point raises an error: which point fails first, and what the
// points before it give, is then found in the literal order. The break key
// is looked at after every point, as the pixel loop does: once pressed, the
// row is likewise left to the pixel loop, which gives it up at once; and
// inside long points, as OrbitCount looks at it.
template <int kLanes, OrbitRule Rule>
bool LanedOrbitCounts(const Rule& rule, std::span<const typename Rule::Real> x0s, In<typename Rule::Real> y0,
                      typename Rule::Int N, std::span<typename Rule::Int> counts) {
  using Real = typename Rule::Real;
  using Int = typename Rule::Int;
  const int columns = static_cast<int>(x0s.size());
  struct Lane {
    typename Rule::State s;
    OrbitCycle<typename Rule::State, true> cycle;
    Real x0;
    Int k, count;
    int column;  // -1: idle
  };
  Lane lanes[kLanes];
  int next = 0;
  auto take = [&](Lane& lane) {
    if (next == columns) {
      lane.column = -1;
      return false;
    }
    lane.column = next++;
    lane.x0 = x0s[static_cast<size_t>(lane.column)];
    lane.s = rule.Start(lane.x0, y0);
    lane.cycle = OrbitCycle<typename Rule::State, true>();
    lane.k = 1;
    lane.count = 0;
    return true;
  };
  try {
    if (N < Int(1)) {  // no iteration at all
      for (int J = 0; J < columns; ++J) {
        const Real& x0 = x0s[static_cast<size_t>(J)];
        counts[static_cast<size_t>(J)] = rule.Finish(rule.Start(x0, y0), Int(0));
      }
      return true;
    }
    int busy = 0;
    for (Lane& lane : lanes) busy += take(lane);
    LoopBreakPoll<typename Rule::Format> poll;
    while (busy > 0) {
      if (poll.Pressed()) return false;
      for (Lane& lane : lanes) {
        if (lane.column < 0) continue;
        bool done = OrbitTurn(rule, lane.cycle, lane.s, lane.k, lane.count, lane.x0, y0, N);
        if (!done) {
          ++lane.k;
          done = lane.k > N;
        }
        if (done) {
          counts[static_cast<size_t>(lane.column)] = rule.Finish(lane.s, lane.count);
          if (BreakPressed()) return false;
          if (!take(lane)) --busy;
        }
      }
    }
  } catch (const PlatformError&) {
    return false;
  }
  return true;
}

}  // namespace fx
