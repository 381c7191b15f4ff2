#pragma once
// The phases between reading the map and drawing it visit the grid row by
// row: the break key, the row counter, then each point of the row computed,
// stored in the scene and shown as a dot. VisitGrid is that loop; a phase is
// its rows and its step, so that the fast run (relief/program/phases_on_cores.hpp)
// can take the same steps on other threads.
#include "machine/break_key.hpp"
#include "frame/frame_dialogue.hpp"
#include "computer/machine.hpp"

namespace fx {

// The pixel at which a grid point shows its dot.
struct DotPixel {
  int x, y;
};

// The rows and columns a phase visits, both ends included, and its counter:
// row i shows i + counter_offset of counter_rows, its dots in `colour`.
// The ends come from the scene's sizes in 16-bit arithmetic; each is at most
// 32766 (a size less at least 1), so the loops' ++ never overflows.
struct GridRows {
  Int16 first_row, last_row, first_column, last_column;
  Int16 counter_offset, counter_rows;
  int colour;
};

// The literal loop; step(j, i) computes and stores point (j, i) and gives
// the pixel of its dot.
template <class Step>
void VisitGrid(Machine& machine, const GridRows& g, Step step) {
  for (Int16 i = g.first_row; i <= g.last_row; ++i) {
    CheckBreak();
    PrintRowCounter(machine.console, i + g.counter_offset, g.counter_rows);
    for (Int16 j = g.first_column; j <= g.last_column; ++j) {
      const DotPixel d = step(j, i);
      machine.screen.SetPixel(d.x, d.y, g.colour);
    }
  }
  machine.console.PrintText(" - done.");
}

}  // namespace fx
