#include "threads/ordered_rows.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "machine/break_key.hpp"
#include "threads/thread_crew.hpp"

namespace fx {

namespace {

// A row's share of the work that a worker takes at once: the whole row, or
// one of its parts.
struct Piece {
  int row, part, parts;
};

// The rows a worker has been handed and not yet begun: the rows before the
// split go out a few at a time to one worker, which computes them in turn,
// so that each row of a run but its first follows the row just above it on
// the same thread. (A row's points are taken by the vector lanes longest
// first by what the row that thread ran before found; with rows handed out
// one at a time that row lies as many rows above as there are workers, and
// predicts much worse: on fifteen cores the lanes stood idle 12 % of the
// time instead of 7 %.)
struct RowRun {
  int next = 0, left = 0;
};

// The shared bookkeeping: which piece each worker may take next, which rows
// are done, and how far the calling thread has committed.
class RowRing {
 public:
  RowRing(int rows, int split_from, int parts, int slots, int threads)
      : rows_(rows), split_from_(split_from), parts_(parts), slots_(slots),
        // Runs short enough to leave every worker eight or more of them.
        run_rows_(std::clamp(split_from / (8 * std::max(1, threads)), 1, 4)),
        done_(static_cast<size_t>(slots), -1), parts_done_(static_cast<size_t>(slots), 0),
        slot_free_(static_cast<size_t>(slots)) {}

  // The next piece to compute, once its row's slot is free; row -1 when
  // there is none. A worker waits on its slot's own condition, so freeing one
  // slot wakes only the workers that want it: the parts of one row, and with
  // more workers than slots, pieces of several rows that share the slot, of
  // which only the earliest row's may go on.
  // `run` is the calling worker's own. (No worker waits for good: the
  // earliest row not committed is always free to go on, whether it is a
  // worker's current row or the next of its run, the rows before it being
  // committed.)
  Piece Take(RowRun& run) {
    std::unique_lock lock(mutex_);
    Piece piece{run.next, 0, 1};
    if (run.left > 0) {
      ++run.next;
      --run.left;
    } else if (next_row_ >= rows_) {
      return {-1, 0, 1};
    } else if (next_row_ < split_from_) {
      const int n = std::min(run_rows_, split_from_ - next_row_);
      piece.row = next_row_;
      run = {next_row_ + 1, n - 1};
      next_row_ += n;
    } else {
      piece = {next_row_, next_part_, PartsOf(next_row_)};
      if (++next_part_ == piece.parts) {
        next_part_ = 0;
        ++next_row_;
      }
    }
    slot_free_[Slot(piece.row)].wait(lock, [&] { return stop_ || piece.row < committed_ + slots_; });
    return stop_ ? Piece{-1, 0, 1} : piece;
  }
  void Done(const Piece& piece) {
    bool wanted = false;
    {
      std::lock_guard lock(mutex_);
      const size_t slot = Slot(piece.row);
      if (++parts_done_[slot] == piece.parts) {
        parts_done_[slot] = 0;
        done_[slot] = piece.row;
        wanted = awaited_ == piece.row;
      }
    }
    if (wanted) ready_.notify_one();
  }
  // Waits for a row to be computed, watching the break key meanwhile (and
  // letting the live window refresh, on this thread, which draws the pixels).
  void AwaitRow(int row) {
    CheckBreakLongStep();
    std::unique_lock lock(mutex_);
    awaited_ = row;
    while (done_[Slot(row)] != row) {
      ready_.wait_for(lock, std::chrono::milliseconds(20));
      lock.unlock();
      CheckBreakLongStep();
      lock.lock();
    }
    awaited_ = -1;
  }
  void Committed(int row) {
    {
      std::lock_guard lock(mutex_);
      committed_ = row + 1;
    }
    // The workers that want row + slots, and any that want a later row of
    // the same slot: waking only one of them could leave the one it is for
    // asleep.
    slot_free_[Slot(row)].notify_all();
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    for (auto& c : slot_free_) c.notify_all();
  }
  int PartsOf(int row) const { return row >= split_from_ ? parts_ : 1; }

 private:
  size_t Slot(int row) const { return static_cast<size_t>(row % slots_); }

  std::mutex mutex_;
  std::condition_variable ready_;
  const int rows_, split_from_, parts_, slots_, run_rows_;
  int next_row_ = 0, next_part_ = 0;
  int committed_ = 0;
  int awaited_ = -1;
  bool stop_ = false;
  std::vector<int> done_;        // the row each slot holds, once computed
  std::vector<int> parts_done_;  // of the row being computed in each slot
  std::vector<std::condition_variable> slot_free_;
};

}  // namespace

void ForRowsInOrder(int rows, int threads, int slots,
                    const std::function<void(int, int)>& compute,
                    const std::function<void(int, int)>& commit) {
  ForRowPartsInOrder(
      rows, 1, threads, slots, [&](int slot, int row, int, int) { compute(slot, row); },
      [&](int slot, int row, int) { commit(slot, row); });
}

void ForRowPartsInOrder(int rows, int parts, int threads, int slots,
                        const std::function<void(int slot, int row, int part, int parts)>& compute,
                        const std::function<void(int slot, int row, int parts)>& commit) {
  // No more workers than pieces to take at once: each one started costs
  // more than a small picture's rows.
  threads = std::min(threads, rows * std::max(1, parts));
  if (threads <= 1 || rows <= 1) {
    for (int row = 0; row < rows; ++row) {
      CheckBreakLongStep();
      compute(0, row, 0, 1);
      commit(0, row, 1);
    }
    return;
  }
  RowRing ring(rows, std::max(0, rows - threads), std::max(1, parts), slots, threads);
  std::optional<ThreadCrew> workers(std::in_place, threads, [&] {
    RowRun run;
    for (Piece piece; (piece = ring.Take(run)).row >= 0;) {
      compute(piece.row % slots, piece.row, piece.part, piece.parts);
      ring.Done(piece);
    }
  });
  if (workers->size() == 0) {  // the system starts no thread: this one does it all
    workers.reset();
    ForRowPartsInOrder(rows, parts, 1, slots, compute, commit);
    return;
  }
  try {
    for (int row = 0; row < rows; ++row) {
      ring.AwaitRow(row);
      commit(row % slots, row, ring.PartsOf(row));
      ring.Committed(row);
    }
  } catch (...) {
    ring.Stop();
    workers.reset();  // waits: no worker outlives the slots it writes
    throw;
  }
}

}  // namespace fx
