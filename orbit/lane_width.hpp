#pragma once
// How wide the vector lanes of the fast path are, chosen at run time from
// what the processor reports, so that one binary serves every machine. The
// host setting FX_LANES=avx2 or FX_LANES=scalar narrows the choice (the
// tests and the benchmark use it to run every path on one machine); a width
// the processor lacks, or any other value, leaves the processor's own.
namespace fx {

enum class LaneWidth { kScalar, kAvx2, kAvx512 };

// The widest this processor runs.
LaneWidth MachineLaneWidth();

// The width the fast path uses now: the machine's, narrowed by FX_LANES.
LaneWidth ChosenLaneWidth();

// "scalar", "avx2", "avx512": the names FX_LANES takes.
const char* LaneWidthName(LaneWidth width);

}  // namespace fx
