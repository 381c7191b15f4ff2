#pragma once
// The frame's walks over a picture's pixels, row by row and, within a row,
// column by column: the literal one, a pixel at a time, and the fast one,
// with the rows computed on several cores and committed in order. Both give
// each pixel's point from frame/pixel_point.hpp.
#include <algorithm>
#include <span>
#include <type_traits>
#include <vector>

#include "machine/break_key.hpp"
#include "frame/frame_dialogue.hpp"
#include "computer/machine.hpp"
#include "threads/ordered_rows.hpp"
#include "frame/pixel_point.hpp"

namespace fx {

template <class F>
PixelSpacingOf<F> SpacingOf(const FrameParametersOf<F>& p) {
  return SpacingIn<F>(p.WX, p.WY, p.Xmin, p.Xmax, p.Ymin, p.Ymax);
}

// The literal order: the row's counter, its point y0, then for every pixel
// its point x0, point(x0, y0) and commit(J, I, result).
template <class F, class PointFn, class CommitFn>
void WalkPixels(Machine& machine, const FrameParametersOf<F>& p, PointFn point, CommitFn commit) {
  using Real = typename F::Real;
  const PixelSpacingOf<F> spacing = SpacingOf(p);
  const Int16 last_row = p.WY - 1;
  const Int16 last_column = p.WX - 1;
  for (Int16 I = 0; I <= last_row; ++I) {
    PrintRowCounter(machine.console, I + 1, p.WY);
    const Real y0 = RowY0(spacing, I);
    for (Int16 J = 0; J <= last_column; ++J) {
      CheckBreak();
      const Real x0 = ColumnX0(spacing, J);
      commit(J, I, point(x0, y0));
    }
  }
}

// One row's results, computed ahead of its turn, what was made of them for
// its commit, and where each part of it failed.
template <class T, class Prepared>
struct RowSlot {
  std::vector<T> values;
  Prepared prepared;
  // At the column whose point (or preparation) failed, or at the row's
  // start (its y0).
  std::vector<RowFault> faults;
};

// whole_row(x0s, y0, results), or whole_row(I, first, x0s, y0, results)
// where it takes the row and its first column too (counts found ahead for
// the whole view).
template <class RowFn, class R, class T>
bool WholeRowOf(RowFn& whole_row, Int16 I, int first, std::span<const R> x0s, const R& y0, std::span<T> results) {
  if constexpr (std::is_invocable_r_v<bool, RowFn&, Int16, int, std::span<const R>, const R&, std::span<T>>) {
    return whole_row(I, first, x0s, y0, results);
  } else {
    return whole_row(x0s, y0, results);
  }
}

// What a walk without whole rows gives for one: nothing.
struct NoRowAtOnce {
  template <class R, class T>
  bool operator()(std::span<const R>, const R&, std::span<T>) const { return false; }
};

// The parts of a row at the picture's end: columns [PartStart(part),
// PartStart(part + 1)), each of at least 8 columns and starting at a
// multiple of 8, so that no two share a byte of the screen's planes.
inline int RowParts(int columns) { return std::clamp(columns / 8, 1, 8); }
inline int PartStart(int part, int parts, int columns) {
  return part == parts ? columns : part * columns / (8 * parts) * 8;
}

// The walk with the points computed on `threads` cores, a row at a time:
// point(x0, y0) gives a pixel's result (a pure function, run on any
// thread); whole_row(x0s, y0, results) may give several columns of a row at
// once, from their points x0 (false leaves them to point(), pixel by pixel).
// prepare(first, results, prepared, column), also on the row's thread,
// makes of the results of the pixels from column `first` on, up to the
// row's error (to the part's end without one), what commit_row needs, in
// `prepared` (a copy of `blank` in every slot at first, then what prepare
// left there for an earlier row, of this picture or an earlier one of as
// many columns, so prepare sets all that commit_row reads), pixel by pixel
// in order with `column` at the pixel it is at: what it raises is met at
// that pixel, as the literal walk meets an error of its commit before the
// next pixel's point. The last rows are computed in parts (RowParts), several threads at
// once in one row's results and prepared. On this thread, in row order,
// commit_row(I, results, prepared) then does for the pixels before the
// row's error what the literal walk does with them, after the row's
// counter. Counter, pixels and error are exactly those of the one-thread
// walk: the row's error is its first part's that failed, since a part is
// reached in the literal order only once the parts before it are done.
template <class T, class Prepared, class F, class PointFn, class RowFn, class PrepareFn, class CommitRowFn>
void WalkRowsFast(Machine& machine, const FrameParametersOf<F>& p, int threads, PointFn point, RowFn whole_row,
                  const Prepared& blank, PrepareFn prepare, CommitRowFn commit_row) {
  using Real = typename F::Real;
  const PixelSpacingOf<F> spacing = SpacingOf(p);
  const Int16 last_column = p.WX - 1;
  const int rows = p.WY.value() > 0 ? p.WY.value() : 0;
  const int columns = p.WX.value() > 0 ? p.WX.value() : 0;
  // The columns' points x0, the same in every row; if one fails, every row
  // goes pixel by pixel and meets the failure in its place.
  std::vector<Real> x0s;
  try {
    x0s.reserve(static_cast<size_t>(columns));
    for (Int16 J = 0; J <= last_column; ++J) x0s.push_back(ColumnX0(spacing, J));
  } catch (const PlatformError&) {
    x0s.clear();
  }
  const bool whole_rows = columns > 0 && static_cast<int>(x0s.size()) == columns;
  const int parts = RowParts(columns);
  // Enough rows in hand that the workers never wait for the committing
  // thread to be scheduled, within a few megabytes for the widest rows; on
  // one thread, which computes each row as it commits it, one.
  const int slots = threads <= 1 ? 1 : std::max(1, std::min({rows, std::max(256, threads * 16),
                                                             (1 << 23) / (columns + 1)}));
  // The slots are kept from one picture of as many columns to the next on
  // this thread, as they are: they are a thousand or so small blocks, whose
  // allocation and release, or only a fresh copy of `blank` in each (memory
  // the workers wrote last, on other cores), took a twentieth of a small
  // picture drawn on every core. Each part of a row clears its own fault
  // before it runs, and prepare sets whatever commit_row reads of a row.
  struct KeptRing {
    std::vector<RowSlot<T, Prepared>> slots;
    int columns = -1;
  };
  thread_local KeptRing kept;
  if (kept.columns != columns) kept = KeptRing{{}, columns};
  std::vector<RowSlot<T, Prepared>>& ring = kept.slots;  // this thread's, named so the workers share it
  if (ring.size() != static_cast<size_t>(slots)) {
    ring.resize(static_cast<size_t>(slots), {{}, blank, {}});
    for (RowSlot<T, Prepared>& slot : ring) {
      slot.values.resize(static_cast<size_t>(columns));
      slot.faults.resize(static_cast<size_t>(parts));
    }
  }
  ForRowPartsInOrder(
      rows, parts, threads, slots,
      [&](int s, int row, int part, int row_parts) {
        RowSlot<T, Prepared>& slot = ring[static_cast<size_t>(s)];
        RowFault& fault = slot.faults[static_cast<size_t>(part)];
        fault.Clear();
        const int first = PartStart(part, row_parts, columns);
        const int end = PartStart(part + 1, row_parts, columns);
        const auto size = static_cast<size_t>(end - first);
        const Int16 I = row;
        int column = RowFault::kRowStart;
        try {
          const Real y0 = RowY0(spacing, I);
          if (!whole_rows ||
              !WholeRowOf(whole_row, I, first, std::span<const Real>(x0s).subspan(static_cast<size_t>(first), size),
                          y0, std::span<T>(slot.values).subspan(static_cast<size_t>(first), size))) {
            for (column = first; column < end; ++column) {
              if (BreakPressed()) Raise(ErrorKind::Break);  // give up the row at once
              const Real x0 = ColumnX0(spacing, Int16(column));
              slot.values[static_cast<size_t>(column)] = point(x0, y0);
            }
          }
        } catch (...) {
          fault.Record(column);
        }
        if (fault.at() == RowFault::kRowStart) return;
        const int good = fault.failed() ? fault.at() : end;
        column = first;
        try {
          prepare(first, std::span<const T>(slot.values).subspan(static_cast<size_t>(first),
                                                                 static_cast<size_t>(good - first)),
                  slot.prepared, column);
        } catch (...) {
          fault.Record(column);
        }
      },
      [&](int s, int row, int row_parts) {
        const RowSlot<T, Prepared>& slot = ring[static_cast<size_t>(s)];
        const Int16 I = row;
        PrintRowCounter(machine.console, I + 1, p.WY);
        const auto failed = std::find_if(slot.faults.begin(), slot.faults.begin() + row_parts,
                                         [](const RowFault& f) { return f.failed(); });
        const bool fails = failed != slot.faults.begin() + row_parts;
        if (fails) failed->RaiseAt(RowFault::kRowStart);
        const int good = fails ? failed->at() : columns;  // the pixels before the error
        commit_row(I, std::span<const T>(slot.values).first(static_cast<size_t>(good)), slot.prepared);
        if (fails) failed->RaiseAt(good);
      });
}

// What a walk that commits pixel by pixel prepares of a row: nothing.
struct NothingPrepared {};

// WalkRowsFast with commit(J, I, result) doing, on this thread, pixel by
// pixel in the literal order, what the walk does with each result.
template <class T, class F, class PointFn, class CommitFn, class RowFn = NoRowAtOnce>
void WalkPixelsFast(Machine& machine, const FrameParametersOf<F>& p, int threads, PointFn point,
                    CommitFn commit, RowFn whole_row = {}) {
  WalkRowsFast<T, NothingPrepared>(
      machine, p, threads, point, whole_row, NothingPrepared{},
      [](int, std::span<const T>, NothingPrepared&, int&) {},
      [&](Int16 I, std::span<const T> results, const NothingPrepared&) {
        for (size_t J = 0; J < results.size(); ++J) commit(Int16(static_cast<int>(J)), I, results[J]);
      });
}

}  // namespace fx
