#include "common/ordered_rows.hpp"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/break_key.hpp"
#include "common/thread_crew.hpp"

namespace fx {

int AllCores() {
  // The cores this process may run on (taskset, a container's share), not
  // every core of the machine: threads beyond them only take turns.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

namespace {

// The shared bookkeeping: which row each worker may take next, which rows
// are done, and how far the calling thread has committed.
class RowRing {
 public:
  RowRing(int rows, int slots)
      : rows_(rows), slots_(slots), done_(static_cast<size_t>(slots), -1),
        slot_free_(static_cast<size_t>(slots)) {}

  // The next row to compute, once its slot is free; -1 when there is none.
  // A worker waits on its slot's own condition, so freeing one slot wakes
  // only the workers that want it: one while there are no more workers than
  // slots, and with more, several rows that share the slot, of which only
  // the earliest may go on.
  int Take() {
    std::unique_lock lock(mutex_);
    const int row = next_++;
    if (row >= rows_) return -1;
    slot_free_[Slot(row)].wait(lock, [&] { return stop_ || row < committed_ + slots_; });
    return stop_ ? -1 : row;
  }
  void Done(int row) {
    bool wanted;
    {
      std::lock_guard lock(mutex_);
      done_[Slot(row)] = row;
      wanted = awaited_ == row;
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
    // The worker that wants row + slots, and any that want a later row of the
    // same slot: waking only one of them could leave the one it is for asleep.
    slot_free_[Slot(row)].notify_all();
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    for (auto& c : slot_free_) c.notify_all();
  }

 private:
  size_t Slot(int row) const { return static_cast<size_t>(row % slots_); }

  std::mutex mutex_;
  std::condition_variable ready_;
  const int rows_, slots_;
  int next_ = 0;
  int committed_ = 0;
  int awaited_ = -1;
  bool stop_ = false;
  std::vector<int> done_;  // the row each slot holds, once computed
  std::vector<std::condition_variable> slot_free_;
};

}  // namespace

void ForRowsInOrder(int rows, int threads, int slots,
                    const std::function<void(int, int)>& compute,
                    const std::function<void(int, int)>& commit) {
  if (threads <= 1 || rows <= 1) {
    for (int row = 0; row < rows; ++row) {
      CheckBreakLongStep();
      compute(0, row);
      commit(0, row);
    }
    return;
  }
  RowRing ring(rows, slots);
  std::optional<ThreadCrew> workers(std::in_place, threads, [&] {
    for (int row; (row = ring.Take()) >= 0;) {
      compute(row % slots, row);
      ring.Done(row);
    }
  });
  if (workers->size() == 0) {  // the system starts no thread: this one does it all
    workers.reset();
    ForRowsInOrder(rows, 1, slots, compute, commit);
    return;
  }
  try {
    for (int row = 0; row < rows; ++row) {
      ring.AwaitRow(row);
      commit(row % slots, row);
      ring.Committed(row);
    }
  } catch (...) {
    ring.Stop();
    workers.reset();  // waits: no worker outlives the slots it writes
    throw;
  }
}

}  // namespace fx
