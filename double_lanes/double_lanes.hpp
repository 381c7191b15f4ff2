#pragma once
// z² + c, and c·z·(1 − z), in the double format for a whole row in vector
// lanes (eight with AVX-512, four with AVX2), every count exactly what the
// scalar double loop gives (orbit/orbit_lanes.hpp's OrbitCount, with the
// check of orbit/orbit_cycle.hpp).
//
// Why no lane needs a guard for its exactness: in the double format every
// value, named or intermediate, is a double and every operation is the
// processor's own + − × on doubles, rounded to nearest; the lanes evaluate
// the rule's formula as it is written, operation for operation in the same
// order, on doubles, in the same rounding, and the suite is built without
// contraction into fused multiply-adds; so each lane's value after every
// operation is bit for bit the scalar loop's. A store of the double format
// rounds nothing, so the lanes hold the stored values as they are. Their
// tests read the same values: x² + y² > E as the same double comparison,
// the closest approach's R < M likewise, and the repeat check compares the
// point's two doubles bit for bit (the sign of a zero too), which is what
// the scalar check compares as well, together with M and its iteration:
// once the point comes round, the orbit repeats the cycle it has just run
// through, whose least R M already holds, so M and its iteration cannot
// change again (the two checks may see the repeat at different iterations;
// either way the loop would run round the same cycle to its end without a
// test firing, so its count is 0 and its M and iteration those it holds).
//
// Where the scalar loop raises an error the lanes hand the point back, and
// the scalar loop computes it from its start and raises it in its place:
// an infinite x² + y² (a square past the largest double is an Overflow
// when stored; an infinite sum of two finite squares is no error, but it is
// rare and handed back too); the counter's overflow, with N = 2147483647,
// where every point that does not escape is handed back. Nothing else can
// fail: a lane that goes on has x² + y² ≤ E ≤ 9, so |x|, |y| ≤ 3 and every
// store after the test is finite; the logistic form runs here only for a
// row whose points are all below 2^60 (as for the single lanes), where its
// stores stay far inside the double range. The break key is looked at
// before every new point; once pressed, the row is left to the pixel loop,
// which gives it up at once.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "double_lanes/double_row.hpp"
#include "formats/ieee_format.hpp"
#include "machine/break_key.hpp"
#include "orbit/lane_width.hpp"
#include "orbit/orbit_lanes.hpp"

namespace fx {

// counts[J] = OrbitCount<OrbitCycle>(rule, x0s[J], y0, N) for a row of the
// double format in the lanes, where `rule` is the z² + c that `form` and its
// constants describe; false, leaving the row to be computed point by point,
// where the machine has no lanes, where a point raises an error, and when
// the break key is pressed.
template <class Rule>
bool DoubleQuadraticRowCounts(const Rule& rule, DoubleForm form, double a, double b, double escape,
                              int escape_count, std::span<const DoubleFormat::Real> x0s,
                              const DoubleFormat::Real& y0, Int32 N, std::span<Int32> counts) {
  const LaneWidth width = ChosenLaneWidth();
  if (N < Int32(1) || width == LaneWidth::kScalar) return false;
  const size_t columns = x0s.size();
  thread_local std::vector<double> points, lane_M;
  thread_local std::vector<int32_t> lane_counts, lane_closest;
  thread_local std::vector<uint8_t> back;
  points.resize(columns);
  lane_M.resize(columns);
  lane_counts.resize(columns);
  lane_closest.resize(columns);
  back.resize(columns);
  for (size_t j = 0; j < columns; ++j) {
    points[j] = x0s[j].value();
    // 2^60 (8 of orbit/quadratic_lanes.hpp's argument holds for doubles too).
    if (form == DoubleForm::kLogistic && !(std::fabs(points[j]) < 0x1p60 && std::fabs(y0.value()) < 0x1p60)) {
      return false;
    }
  }
  const DoubleRow row{.x0s = points.data(),
                      .columns = static_cast<int>(columns),
                      .y0 = y0.value(),
                      .form = form,
                      .a = a,
                      .b = b,
                      .escape = escape,
                      .escape_count = escape_count,
                      .n = N.value(),
                      .counts = lane_counts.data(),
                      .handed_back = back.data(),
                      .M = lane_M.data(),
                      .closest = lane_closest.data(),
                      .break_pressed = &BreakPressed};
  if (!(width == LaneWidth::kAvx512 ? DoubleLanes8(row) : DoubleLanes4(row))) return false;
  try {
    for (size_t j = 0; j < columns; ++j) {
      if (back[j] != 0) {
        counts[j] = OrbitCount<OrbitCycle>(rule, x0s[j], y0, N);
      } else {
        counts[j] = lane_counts[j];
        if constexpr (requires { rule.LaneFinish(x0s[j], lane_closest[j]); }) {
          if (form == DoubleForm::kClosest && lane_counts[j] == 0) {
            counts[j] = rule.LaneFinish(DoubleFormat::Real(DoubleFormat::Ext(lane_M[j])), lane_closest[j]);
          }
        }
      }
    }
  } catch (const PlatformError&) {
    return false;  // the pixel loop meets the error in its place
  }
  return true;
}

}  // namespace fx
