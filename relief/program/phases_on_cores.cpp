#include "relief/program/phases_on_cores.hpp"

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "machine/break_key.hpp"
#include "threads/ordered_rows.hpp"
#include "platform/platform_error.hpp"
#include "relief/drawing/display_map.hpp"
#include "relief/scene/grid_phase.hpp"
#include "relief/scene/normals.hpp"
#include "relief/program/phase_lines.hpp"
#include "relief/scene/view.hpp"

namespace fx {

// Why the result is the same. The rows of all the phases (in bunches) and
// then the rows of cells of the drawing form one sequence; workers compute its rows ahead
// and the calling thread shows them strictly in order, as ForRowsInOrder
// does for one phase. A row of a phase starts only once every row of the
// phase before has been computed, so each step reads what the literal run
// has stored by then: a step reads only what earlier phases wrote and writes
// only its own point's values, which no other step of its phase reads.
// Everything seen (counters, dots, phase lines, pixels, errors, the break
// key) stays on the calling thread in the literal run's order. After an
// error the rows computed ahead have stored values the literal run never
// reached; the run ends with that error, and nothing reads them.

namespace {

// A phase's rows are handed on in bunches: one row is so little work that
// handing each on alone costs more than it.
constexpr int kPhaseRowsABunch = 8;

// A bunch of a phase's rows computed ahead: the dots of the points done,
// where each row's end among them, and the error that stopped the bunch, at
// the row it was met in, after that row's dots so far.
struct PhaseBunch {
  std::vector<DotPixel> dots;
  std::vector<size_t> row_end;
  RowFault fault;
};

struct Stage {
  GridRows grid;                                     // a phase's
  std::function<DotPixel(Int16, Int16)> step;        // none: the drawing
  const char* line;                                  // its phase line
  int first = 0, rows = 0;  // in the whole sequence: bunches of a phase, rows of cells
};

// Counts the rows computed of each stage; a stage's rows wait for the whole
// stage before. When the run stops (an error or the break key shown, or the
// break key pressed), rows of the stage before may never be computed, so a
// wait then gives up.
class StageGate {
 public:
  explicit StageGate(size_t stages) : computed_(stages, 0) {}
  // False when the wait gave up.
  bool AwaitStage(size_t stage, int rows) {
    std::unique_lock lock(mutex_);
    while (computed_[stage] != rows) {
      if (stopped_ || BreakPressed()) return false;
      all_computed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
  }
  void Computed(size_t stage, int rows) {
    std::lock_guard lock(mutex_);
    if (++computed_[stage] == rows) all_computed_.notify_all();
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    all_computed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_computed_;
  std::vector<int> computed_;
  bool stopped_ = false;
};

int Rows(const GridRows& g) { return g.last_row.value() - g.first_row.value() + 1; }
int Bunches(const GridRows& g) { return (Rows(g) + kPhaseRowsABunch - 1) / kPhaseRowsABunch; }

}  // namespace

bool RunsPhasesOnCores(const ReliefScene& s, int threads) {
  return threads > 1 && !DrawsFlat(s) && s.NX >= 4 && s.NY >= 4;
}

void RunPhasesOnCores(ReliefScene& s, Machine& machine, int threads) {
  std::vector<Stage> stages;
  stages.push_back({GetCoordRows(s), [&](Int16 j, Int16 i) { return GetCoordStep(s, j, i); }, ""});
  stages.push_back({PolyVectRows(s), [&](Int16 j, Int16 i) { return PolyVectStep(s, j, i); },
                    "3/# GetPolyVect"});
  if (SmoothsNormals(s)) {
    stages.push_back({TopVectRows(s), [&](Int16 j, Int16 i) { return TopVectStep(s, j, i); },
                      "4/# GetTopVect"});
  }
  FastDrawing drawing(s, threads);
  stages.push_back({GridRows{}, nullptr, "", 0, drawing.rows()});
  int total = 0;
  for (Stage& st : stages) {
    if (st.step) st.rows = Bunches(st.grid);
    st.first = total;
    total += st.rows;
  }
  const size_t last = stages.size() - 1;
  const auto stage_of = [&](int k) {
    size_t n = 0;
    while (n < last && k >= stages[n + 1].first) ++n;
    return n;
  };
  const int slots = drawing.slots();
  std::vector<PhaseBunch> ring(static_cast<size_t>(slots));
  std::vector<char> computed(static_cast<size_t>(slots), 0);  // what the slot holds is its row's
  StageGate gate(stages.size());

  // What the literal run shows where a stage begins, before its first row.
  const auto begin_stage = [&](size_t n) {
    machine.console.PrintText(" - done.");
    EndPhase(machine.console);
    if (n == last) {
      AnnounceDrawing(machine, s);
      drawing.Begin(machine.screen);
    } else {
      AnnouncePhase(machine.console, stages[n].line, s);
    }
  };
  int shown = 0;           // rows of the sequence shown
  bool showing = false;    // within the showing of a row
  try {
    ForRowsInOrder(
        total, threads, slots,
        [&](int slot, int k) {
          const size_t n = stage_of(k);
          computed[static_cast<size_t>(slot)] = 0;
          if (n > 0 && !gate.AwaitStage(n - 1, stages[n - 1].rows)) return;
          const Stage& st = stages[n];
          const int row = k - st.first;
          if (n == last) {
            drawing.Compute(slot, row);
          } else {
            PhaseBunch& b = ring[static_cast<size_t>(slot)];
            b.dots.clear();
            b.row_end.clear();
            b.fault.Clear();
            const int from = row * kPhaseRowsABunch;
            const int to = std::min(from + kPhaseRowsABunch, Rows(st.grid));
            try {
              for (int q = from; q < to; ++q) {
                const Int16 i = st.grid.first_row.value() + q;
                for (Int16 j = st.grid.first_column; j <= st.grid.last_column; ++j) {
                  b.dots.push_back(st.step(j, i));
                }
                b.row_end.push_back(b.dots.size());
              }
            } catch (...) {
              b.fault.Record(static_cast<int>(b.row_end.size()));
              b.row_end.push_back(b.dots.size());
            }
          }
          computed[static_cast<size_t>(slot)] = 1;
          gate.Computed(n, st.rows);
        },
        [&](int slot, int k) {
          showing = true;
          try {
            const size_t n = stage_of(k);
            const Stage& st = stages[n];
            const int row = k - st.first;
            if (row == 0 && n > 0) begin_stage(n);
            // A row given up for the break key: the literal run sees the key
            // first in it.
            const bool given_up = computed[static_cast<size_t>(slot)] == 0;
            if (n == last) {
              if (given_up) drawing.CommitCounter(row, machine), Raise(ErrorKind::Break);
              drawing.Commit(slot, row, machine);
            } else {
              const PhaseBunch& b = ring[static_cast<size_t>(slot)];
              CheckBreak();
              if (given_up) Raise(ErrorKind::Break);
              size_t from = 0;
              for (size_t q = 0; q < b.row_end.size(); ++q) {
                if (q > 0) CheckBreak();
                const Int16 i = st.grid.first_row.value() + row * kPhaseRowsABunch + static_cast<int>(q);
                PrintRowCounter(machine.console, i + st.grid.counter_offset, st.grid.counter_rows);
                for (size_t d = from; d < b.row_end[q]; ++d) {
                  machine.screen.SetPixel(b.dots[d].x, b.dots[d].y, st.grid.colour);
                }
                from = b.row_end[q];
                b.fault.RaiseAt(static_cast<int>(q));
              }
            }
          } catch (...) {
            gate.Stop();
            throw;
          }
          showing = false;
          ++shown;
        });
  } catch (...) {
    // The break key seen while waiting for a row: the literal run sees it
    // first in that row, after the stage's lines and, in the drawing, after
    // the row's counter.
    if (!showing && shown < total) {
      const size_t n = stage_of(shown);
      const int row = shown - stages[n].first;
      if (row == 0 && n > 0) begin_stage(n);
      if (n == last) drawing.CommitCounter(row, machine);
    }
    drawing.Recover(machine);
    throw;
  }
  machine.console.PrintText(" - done.");
}

}  // namespace fx
