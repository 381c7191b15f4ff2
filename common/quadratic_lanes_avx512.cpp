// The z² + c lanes for AVX-512: eight doubles a vector with the mask
// registers, one vector in flight (a second one leaves too few registers
// and measured slower). Built with -mavx512f -mavx512dq -mavx512vl and
// called only where the processor has them.
#define FX_LANE_COUNT 8
#define FX_LANE_MASKS 1
#define FX_LANE_GROUPS 1
#define FX_LANE_KERNEL QuadraticLanes8
#include "common/quadratic_lanes_kernel.inc"
