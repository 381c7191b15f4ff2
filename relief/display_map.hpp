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
void DisplayMap(ReliefScene& s, Machine& machine);

// The same drawing with the grid's rows of cells shaded on `threads` cores
// and put on the screen in order: the same counter, the same pixels, and an
// error raised after exactly the pixels that DisplayMap draws before it.
// On one core, and for the simple drawing (a few milliseconds of flat
// spans, mostly the screen's own line drawing), the literal drawing is the
// faster: nothing is gained by recording the steps first.
void DisplayMapFast(ReliefScene& s, Machine& machine, int threads = AllCores());

// One triangle of grid corners (ck, rk), lit with the normal of cell (J, I)
// (`which` 0: FacetA, 1: FacetB): back faces, unlit faces, then flat or
// fine shading.
void ShadeTriangle(ReliefScene& s, GraphicsScreen& screen, Int16 c1, Int16 r1, Int16 c2,
                   Int16 r2, Int16 c3, Int16 r3, Int16 J, Int16 I, Int16 which);

}  // namespace fx
