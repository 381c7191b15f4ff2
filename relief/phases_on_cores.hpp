#pragma once
// The fine run from the screen positions to the end of the drawing on every
// core, on one set of threads: starting threads costs this machine about as
// much as a whole phase's work, so GetCoord, GetPolyVect, GetTopVect and the
// drawing share the threads the drawing starts.
#include "common/machine.hpp"
#include "relief/relief_scene.hpp"

namespace fx {

// Whether RunPhasesOnCores takes the run: the fine drawing on more than one
// core, on a grid of at least 4 × 4 points (every phase has rows, and no
// end of a phase's rows leaves 16 bits).
bool RunsPhasesOnCores(const ReliefScene& s, int threads);

// From after "2/# GetCoord" to the drawing's " - done.": every counter,
// dot, line, pixel and error as GetCoord, GetPolyVect, GetTopVect (when
// SmoothsNormals) and DisplayMap give them one after another, with the phase
// lines between them.
void RunPhasesOnCores(ReliefScene& s, Machine& machine, int threads);

}  // namespace fx
