// The z² + c lanes for AVX2: four doubles a vector. Built with -mavx2 and
// called only where the processor has it.
#define FX_LANE_COUNT 4
#define FX_LANE_GROUPS 1
#define FX_LANE_KERNEL QuadraticLanes4
#include "common/quadratic_lanes_kernel.inc"
