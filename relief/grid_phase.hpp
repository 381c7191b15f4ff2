#pragma once
// The phases between reading the map and drawing it visit the grid row by
// row: the break key, the row counter, then each point of the row computed,
// stored in the scene and shown as a dot. VisitGrid is that loop; on several
// cores VisitGridFast computes the rows ahead and shows them in order, so
// that the counter, the dots and an error come exactly as VisitGrid gives
// them.
//
// Why the rows may be computed ahead: a step reads only what an earlier
// phase wrote and writes only its own point's values, which no other step of
// the phase reads, so the order of the steps cannot change what they store.
// What is seen (the counter, the dots, the error, the break key) stays on
// the calling thread in VisitGrid's order. After an error the rows computed
// ahead have stored values the literal loop never reached; the run ends
// with that error, and nothing reads them.
#include <algorithm>
#include <vector>

#include "common/break_key.hpp"
#include "common/frame_dialogue.hpp"
#include "common/machine.hpp"
#include "common/ordered_rows.hpp"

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
// the pixel of its dot. The reference for VisitGridFast.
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

namespace grid_phase_detail {

// A row computed ahead: the dots of the points done, and the error that
// stopped it after them.
struct Row {
  std::vector<DotPixel> dots;
  RowFault fault;
};

}  // namespace grid_phase_detail

// VisitGrid with the steps of each row run on one of `threads` cores; step
// is called from those threads, for distinct points at once.
template <class Step>
void VisitGridFast(Machine& machine, const GridRows& g, int threads, Step step) {
  if (threads <= 1) {
    VisitGrid(machine, g, step);
    return;
  }
  const int rows = std::max(0, g.last_row.value() - g.first_row.value() + 1);
  const int slots = std::max(1, std::min(rows, 4 * threads));
  std::vector<grid_phase_detail::Row> ring(static_cast<size_t>(slots));
  const int columns = std::max(0, g.last_column.value() - g.first_column.value() + 1);
  for (auto& r : ring) r.dots.reserve(static_cast<size_t>(columns));
  ForRowsInOrder(
      rows, threads, slots,
      [&](int slot, int row) {
        grid_phase_detail::Row& r = ring[static_cast<size_t>(slot)];
        r.dots.clear();
        r.fault.Clear();
        try {
          const Int16 i = g.first_row.value() + row;
          for (Int16 j = g.first_column; j <= g.last_column; ++j) r.dots.push_back(step(j, i));
        } catch (...) {
          r.fault.Record(static_cast<int>(r.dots.size()));
        }
      },
      [&](int slot, int row) {
        const grid_phase_detail::Row& r = ring[static_cast<size_t>(slot)];
        const Int16 i = g.first_row.value() + row;
        CheckBreak();
        PrintRowCounter(machine.console, i + g.counter_offset, g.counter_rows);
        for (const DotPixel& d : r.dots) machine.screen.SetPixel(d.x, d.y, g.colour);
        r.fault.RaiseAt(static_cast<int>(r.dots.size()));
      });
  machine.console.PrintText(" - done.");
}

}  // namespace fx
