// The lanes (quadratic_lanes_kernel.inc) for AVX2: four doubles a vector,
// three vectors in flight (fewer leave each iteration's chain of dependent
// operations waiting), and a row's last four points on one.
// Built with -mavx2 and called only where the processor has it.
#define FX_LANE_COUNT 4
#define FX_LANE_MASKS 0
#define FX_LANE_GROUPS 3
#define FX_LANE_KERNEL QuadraticLanes4
#include "orbit/quadratic_lanes_kernel.inc"
