// The lanes (quadratic_lanes_kernel.inc) for AVX-512: eight doubles a
// vector with the mask registers, one vector in flight (a second one leaves
// too few registers and measured slower), and a row's last four points on a
// vector of four.
// Built with -mavx512f -mavx512dq -mavx512vl and called only where the
// processor has them.
#define FX_LANE_COUNT 8
#define FX_LANE_TAIL_COUNT 4
#define FX_LANE_MASKS 1
#define FX_LANE_GROUPS 1
#define FX_LANE_KERNEL QuadraticLanes8
#include "orbit/quadratic_lanes_kernel.inc"
