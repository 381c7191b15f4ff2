#pragma once
// The frame's walks over a picture's pixels, row by row and, within a row,
// column by column: the literal one, a pixel at a time, and the fast one,
// with the rows computed on several cores and committed in order. Both give
// each pixel's point from common/pixel_point.hpp.
#include <algorithm>
#include <span>
#include <vector>

#include "common/arith.hpp"
#include "common/break_key.hpp"
#include "common/frame_dialogue.hpp"
#include "common/machine.hpp"
#include "common/ordered_rows.hpp"
#include "common/pixel_point.hpp"

namespace fx {

inline PixelSpacing SpacingOf(const FrameParameters& p) {
  return SpacingOf(p.WX, p.WY, p.Xmin, p.Xmax, p.Ymin, p.Ymax);
}

// The literal order: the row's counter, its point y0, then for every pixel
// its point x0, point(x0, y0) and commit(J, I, result).
template <class PointFn, class CommitFn>
void WalkPixels(Machine& machine, const FrameParameters& p, PointFn point, CommitFn commit) {
  const PixelSpacing spacing = SpacingOf(p);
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

// One row's results, computed ahead of its turn, and where it failed.
template <class T>
struct RowSlot {
  std::vector<T> values;
  RowFault fault;  // at the column whose point failed, or at the row's start (its y0)
};

// What a walk without whole rows gives for one: nothing.
struct NoRowAtOnce {
  template <class T>
  bool operator()(std::span<const Real>, Real, std::span<T>) const { return false; }
};

// The walk with the points computed on `threads` cores: point(x0, y0) gives
// a pixel's result (a pure function, run on any thread); commit(J, I,
// result) does what the walk does with it, on this thread, pixel by pixel in
// the literal order, after the row's counter. Counter, pixels and error are
// exactly those of the one-thread walk. whole_row(x0s, y0, results) may give
// a row at once, from the points x0 of its columns: false leaves the row to
// point(), pixel by pixel.
template <class T, class PointFn, class CommitFn, class RowFn = NoRowAtOnce>
void WalkPixelsFast(Machine& machine, const FrameParameters& p, int threads, PointFn point,
                    CommitFn commit, RowFn whole_row = {}) {
  const PixelSpacing spacing = SpacingOf(p);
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
  // Enough rows in hand that the workers never wait for the committing
  // thread to be scheduled, within a few megabytes for the widest rows.
  const int slots = std::max(1, std::min({rows, std::max(256, threads * 16),
                                          (1 << 23) / (columns + 1)}));
  std::vector<RowSlot<T>> ring(static_cast<size_t>(slots));
  for (RowSlot<T>& slot : ring) slot.values.resize(static_cast<size_t>(columns));
  ForRowsInOrder(
      rows, threads, slots,
      [&](int s, int row) {
        RowSlot<T>& slot = ring[static_cast<size_t>(s)];
        slot.fault.Clear();
        const Int16 I = row;
        int column = RowFault::kRowStart;
        try {
          const Real y0 = RowY0(spacing, I);
          if (whole_rows && whole_row(std::span<const Real>(x0s), y0, std::span<T>(slot.values))) {
            return;
          }
          for (Int16 J = 0; J <= last_column; ++J) {
            column = J.value();
            if (BreakPressed()) Raise(ErrorKind::Break);  // give up the row at once
            const Real x0 = ColumnX0(spacing, J);
            slot.values[static_cast<size_t>(column)] = point(x0, y0);
          }
        } catch (...) {
          slot.fault.Record(column);
        }
      },
      [&](int s, int row) {
        const RowSlot<T>& slot = ring[static_cast<size_t>(s)];
        const Int16 I = row;
        PrintRowCounter(machine.console, I + 1, p.WY);
        slot.fault.RaiseAt(RowFault::kRowStart);
        const int good = slot.fault.failed() ? slot.fault.at() : columns;  // pixels before the error
        for (int J = 0; J < good; ++J) commit(Int16(J), I, slot.values[static_cast<size_t>(J)]);
        slot.fault.RaiseAt(good);
      });
}

}  // namespace fx
