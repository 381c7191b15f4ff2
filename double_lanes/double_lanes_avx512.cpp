// The double format's lanes (double_lanes_kernel.inc) for AVX-512: eight
// doubles a vector. Built with -mavx512f -mavx512dq and called only where the
// processor has them.
#define FX_LANE_COUNT 8
#define FX_LANE_KERNEL DoubleLanes8
#include "double_lanes/double_lanes_kernel.inc"
