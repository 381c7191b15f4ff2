#pragma once
// One row of z² + c in the double format for the vector lanes, in plain
// terms: the lanes' files are compiled for wider instruction sets than the
// rest of the suite, so nothing they include may carry inline code that
// another file could end up sharing. Why each lane computes what the scalar
// double loop computes: orbit/double_lanes.hpp.
#include <cstdint>

namespace fx {

enum class DoubleForm : uint8_t {
  kMandelbrot,  // z from 0, c the point
  kJulia,       // z from the point, c = a + b·i
  kClosest,     // z from the point, c the point, carrying M and its iteration
  kLogistic,    // c·z·(1 − z), z from 1/2, c the point
};

struct DoubleRow {
  const double* x0s;  // the columns' points
  int columns;
  double y0;          // the row's point
  DoubleForm form;
  double a, b;
  double escape;         // the orbit stops once x² + y² > escape
  int32_t escape_count;  // the count of an escaping point; 0: the iteration
  int32_t n;             // the iteration limit, 1 or more
  int32_t* counts;       // out: each point's count, where not handed back
  uint8_t* handed_back;  // out: 1 where the point is left to the scalar path
  double* M;             // out, for the closest approach: the smallest x² + y²
  int32_t* closest;      // out, for the closest approach: the iteration of M
  bool (*break_pressed)();  // polled at every new point and every 4096 iterations
};

// Each returns false, with the row given up, when the break key was pressed.
bool DoubleLanes8(const DoubleRow& row);  // AVX-512: eight doubles a vector
bool DoubleLanes4(const DoubleRow& row);  // AVX2: four

}  // namespace fx
