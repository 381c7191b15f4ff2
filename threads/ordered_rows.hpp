#pragma once
// Rows computed on every core and handed back in their order. The picture
// programs are one straight line: a counter per row, then the row's pixels,
// and an error stops the run at the pixel where it happens. Here worker
// threads compute rows ahead into a ring of slots, and the calling thread
// commits them strictly in order, so what reaches the screen, the counter and
// the error is exactly what the one-pixel-at-a-time loop gives.
#include <exception>
#include <functional>

#include "threads/thread_crew.hpp"  // AllCores

namespace fx {

// compute(slot, row) fills slot `slot` (0 .. slots-1) for row `row`; it runs
// on worker threads, must not throw, and must record any error in the slot
// (a RowFault) for commit to raise. commit(slot, row) runs on the calling
// thread for rows 0, 1, 2, ... in order. An exception from commit (or the
// break key, checked while waiting) stops the workers and propagates once
// they have finished. Any number of threads may share any number of slots;
// with threads <= 1 every row is computed and committed on the calling
// thread.
void ForRowsInOrder(int rows, int threads, int slots,
                    const std::function<void(int slot, int row)>& compute,
                    const std::function<void(int slot, int row)>& commit);

// ForRowsInOrder with each of the last `threads` rows computed as `parts`
// parts, by as many threads at once: at the picture's end, rows left whole
// would leave threads idle while the last few of them are worked on.
// compute(slot, row, part, parts) runs for part 0 .. parts-1 of a row, parts
// 1 for the rows before; commit(slot, row, parts) once all of them are done.
// The parts of a row share its slot and may run at the same time.
void ForRowPartsInOrder(int rows, int parts, int threads, int slots,
                        const std::function<void(int slot, int row, int part, int parts)>& compute,
                        const std::function<void(int slot, int row, int parts)>& commit);

// The error a worker met in a row, kept for commit to raise where the
// one-at-a-time loop would have met it: at the step (a pixel, a cell) that
// raised it, after the steps before it.
class RowFault {
 public:
  static constexpr int kNone = -2;
  static constexpr int kRowStart = -1;  // before the row's first step

  void Clear() {
    at_ = kNone;
    error_ = nullptr;
  }
  // From within a catch block: the current exception, met at step `at`.
  void Record(int at) {
    at_ = at;
    error_ = std::current_exception();
  }
  // Raises the error if it was met at step `at`.
  void RaiseAt(int at) const {
    if (at == at_) std::rethrow_exception(error_);
  }
  bool failed() const { return at_ != kNone; }
  int at() const { return at_; }

 private:
  int at_ = kNone;
  std::exception_ptr error_;
};

}  // namespace fx
