#pragma once
// One row of z² + c for the vector lanes, in plain terms: the lanes' files
// are compiled for wider instruction sets than the rest of the suite, so
// nothing they include may carry inline code that another file could end up
// sharing. See quadratic_lanes.hpp for what the lanes compute and why it is
// exactly what the extended unit computes.
#include <cstdint>

namespace fx {

// A lane's state between iterations, for one iteration taken the rule's own
// way: its point, and for the closest approach M and its iteration.
struct LaneState {
  float x, y, M, closest;
};
enum class RuleStep : uint8_t {
  kGoesOn,  // the state is the one after the iteration
  kStops,   // a stopping test fired: the point's count is set
  kFails,   // the iteration raises an error: the point goes back to the scalar path
};
// Iteration k of the picture's own rule, the extended unit's way, from `s`,
// for the lane's point (x0, y0).
using RuleStepFn = RuleStep (*)(const void* rule, LaneState& s, int k, float x0, float y0, int16_t& count);

struct QuadraticRow {
  const float* x0s;  // the columns' points
  int columns;
  float y0;          // the row's point
  bool julia;        // true: z starts at the point, c = a + b·i; false: z from 0, c the point
  bool closest_approach;  // with julia false: z from the point, carrying M and its iteration
  bool logistic;     // c·z·(1 − z) instead, z from 1/2 and c the point (each below 2^60)
  float a, b;
  float escape;      // the orbit stops once x² + y² > escape (a whole number)
  int16_t escape_count;  // the count of an escaping point; 0: the iteration
  int n;             // the iteration limit, 1 or more
  int16_t* counts;        // out: each point's count, where not handed back
  uint8_t* handed_back;   // out: 1 where the point is left to the scalar path
  int16_t* iterations;    // out: the iterations each point ran in the lanes
  float* M;               // out, for the closest approach: the smallest x² + y², where not escaped
  float* closest;         // out, for the closest approach: the iteration of M
  RuleStepFn rule_step;   // for a lane whose guard fired: that iteration the rule's way
  const void* rule;       // what rule_step is given
  int* rule_steps;        // out: adds how many iterations were taken that way
  const int* break_word;   // BreakWord(), polled at every new point (a relaxed atomic load, not a call)
};

// Each returns false, with the row given up, when the break key was pressed.
bool QuadraticLanes8(const QuadraticRow& row);  // AVX-512: eight doubles a vector
bool QuadraticLanes4(const QuadraticRow& row);  // AVX2: four

}  // namespace fx
