#pragma once
// A point's loop, written once as a rule of single iterations, run either for
// one point or for a whole row of points several at a time. One orbit is a
// chain of extended-precision operations, each waiting for the one before;
// the orbits of different points are independent, so stepping a few of them
// in turn keeps the processor busy while each one waits. Every point still
// gets exactly the count of its own loop.
//
// An orbit rule gives the loop of one point in pieces:
//   using State = ...;  the whole state an iteration carries to the next,
//                       trivially copyable and without padding
//   State Start(Real x0, Real y0) const;  the state before iteration 1
//   bool Step(State& s, Int16 k, Int16& count, Real x0, Real y0) const;
//       iteration k; true when a stopping test fired (count set)
#include <span>

#include "common/arith.hpp"
#include "common/break_key.hpp"
#include "common/orbit_cycle.hpp"

namespace fx {

// The loop of one point, watched by `Cycle` (NoOrbitCycle: the literal loop).
template <class Cycle, class Rule>
Int16 OrbitCount(const Rule& rule, Real x0, Real y0, Int16 N) {
  Cycle cycle;
  typename Rule::State s = rule.Start(x0, y0);
  Int16 count = 0;
  for (Int16 k = 1; k <= N; ++k) {
    if (cycle.Settled(s, N)) break;
    if (rule.Step(s, k, count, x0, y0)) break;
  }
  return count;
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
// row is likewise left to the pixel loop, which gives it up at once.
template <int kLanes, class Rule>
bool LanedOrbitCounts(const Rule& rule, std::span<const Real> x0s, Real y0, Int16 N,
                      std::span<Int16> counts) {
  const int columns = static_cast<int>(x0s.size());
  if (N < Int16(1)) {  // no iteration at all
    for (Int16& c : counts) c = 0;
    return true;
  }
  struct Lane {
    typename Rule::State s;
    OrbitCycle cycle;
    Real x0;
    Int16 k, count;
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
    lane.cycle = OrbitCycle();
    lane.k = 1;
    lane.count = 0;
    return true;
  };
  try {
    int busy = 0;
    for (Lane& lane : lanes) busy += take(lane);
    while (busy > 0) {
      for (Lane& lane : lanes) {
        if (lane.column < 0) continue;
        // One turn of the point's loop: the test of k ≤ N was passed.
        bool done = lane.cycle.Settled(lane.s, N) || rule.Step(lane.s, lane.k, lane.count, lane.x0, y0);
        if (!done) {
          ++lane.k;
          done = lane.k > N;
        }
        if (done) {
          counts[static_cast<size_t>(lane.column)] = lane.count;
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
