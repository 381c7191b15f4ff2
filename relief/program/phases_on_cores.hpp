#pragma once
// The fine run from the screen positions to the end of the drawing on every
// core, as one sequence of rows on one set of threads: each of GetCoord,
// GetPolyVect and GetTopVect is about as little work as handing its rows to
// other threads and back, so they share the drawing's threads and hand
// their rows on in bunches.
#include "computer/machine.hpp"
#include "relief/scene/relief_scene.hpp"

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
