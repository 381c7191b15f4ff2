// The double format's lanes (double_lanes_kernel.inc) for AVX2: four doubles
// a vector. Built with -mavx2 and called only where the processor has it.
#define FX_LANE_COUNT 4
#define FX_LANE_KERNEL DoubleLanes4
#include "double_lanes/double_lanes_kernel.inc"
