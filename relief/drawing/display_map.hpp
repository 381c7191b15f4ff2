#pragma once
// The last phase: the relief drawn triangle after triangle over the grid,
// later triangles covering earlier ones.
#include <memory>

#include "computer/machine.hpp"
#include "threads/ordered_rows.hpp"
#include "relief/scene/relief_scene.hpp"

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

// DisplayMapFast in its parts, for a caller that runs the rows of cells on
// threads of its own (ForRowsInOrder) after rows of other work: Compute
// fills a slot on any thread, Commit shows it on the calling thread, rows in
// order, after Begin, with the counter as DisplayMap prints it (the caller
// prints " - done."). After an exception from Commit or from waiting for a
// row, Recover leaves the screen as the literal drawing leaves it where it
// stopped (nothing to do before Begin).
class FastDrawing {
 public:
  FastDrawing(const ReliefScene& s, int threads);
  ~FastDrawing();
  FastDrawing(const FastDrawing&) = delete;
  FastDrawing& operator=(const FastDrawing&) = delete;

  int rows() const { return rows_; }
  int slots() const { return slots_; }
  void Compute(int slot, int row);
  // The screen the drawing begins on.
  void Begin(const GraphicsScreen& screen);
  void Commit(int slot, int row, Machine& machine);
  // The counter Commit prints first, alone: where the break key stops the
  // drawing before a row is shown, the literal drawing has printed it.
  void CommitCounter(int row, Machine& machine) const;
  void Recover(Machine& machine) const;

 private:
  struct Rows;
  const ReliefScene& s_;
  int rows_ = 0, cells_ = 0, slots_ = 1;
  std::unique_ptr<Rows> rows_state_;
};

}  // namespace fx
