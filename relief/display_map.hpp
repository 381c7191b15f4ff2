#pragma once
// The last phase: the relief drawn triangle after triangle over the grid,
// later triangles covering earlier ones.
#include "common/machine.hpp"
#include "common/ordered_rows.hpp"
#include "relief/relief_scene.hpp"

namespace fx {

// Both triangles of every cell whose corners lie in columns 1..NX−2 and
// rows 1..NY−2, rows then columns ascending; the counter and " - done.".
// One triangle at a time on this thread: the reference for DisplayMapFast.
void DisplayMap(const ReliefScene& s, Machine& machine);

// The same drawing with the grid's rows of cells shaded on `threads` cores
// and put on the screen in order: the same counter, the same pixels, and an
// error raised after exactly the pixels that DisplayMap draws before it.
// On one core, and for the simple drawing (a few milliseconds of flat
// spans, mostly the screen's own line drawing), the literal drawing is the
// faster: nothing is gained by recording the steps first.
void DisplayMapFast(const ReliefScene& s, Machine& machine, int threads = AllCores());

}  // namespace fx
