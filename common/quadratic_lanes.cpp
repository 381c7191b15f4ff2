#include "common/quadratic_lanes.hpp"

#include <atomic>

namespace fx {
namespace {

std::atomic<long long> g_points{0}, g_handed_back{0};

}  // namespace

LaneOutcome RunQuadraticLanes(const QuadraticRow& row) {
  bool finished = false;
  switch (ChosenLaneWidth()) {
    case LaneWidth::kAvx512:
      finished = QuadraticLanes8(row);
      break;
    case LaneWidth::kAvx2:
      finished = QuadraticLanes4(row);
      break;
    case LaneWidth::kScalar:
      return LaneOutcome::kNoLanes;
  }
  return finished ? LaneOutcome::kDone : LaneOutcome::kBreak;
}

void AddToLaneTally(long long points, long long handed_back) {
  g_points.fetch_add(points, std::memory_order_relaxed);
  g_handed_back.fetch_add(handed_back, std::memory_order_relaxed);
}

LaneTally TakeLaneTally() {
  LaneTally t;
  t.points = g_points.exchange(0, std::memory_order_relaxed);
  t.handed_back = g_handed_back.exchange(0, std::memory_order_relaxed);
  return t;
}

}  // namespace fx
