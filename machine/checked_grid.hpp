#pragma once
// A fixed two-dimensional array indexed (column, row) from 0, as the
// machine's arrays are: an index outside the bounds is a
// "Subscript out of range" error, never a stray access.
#include <array>

#include "machine/arith.hpp"

namespace fx {

template <class T, int Columns, int Rows>
class CheckedGrid {
 public:
  static constexpr int kColumns = Columns;
  static constexpr int kRows = Rows;

  T& operator()(Int16 column, Int16 row) { return cells_[Index(column, row)]; }
  const T& operator()(Int16 column, Int16 row) const { return cells_[Index(column, row)]; }

  void Fill(const T& value) { cells_.fill(value); }

 private:
  static int Index(Int16 column, Int16 row) {
    const int c = column.value(), r = row.value();
    if (c < 0 || c >= Columns || r < 0 || r >= Rows) Raise(ErrorKind::SubscriptOutOfRange);
    return r * Columns + c;
  }
  std::array<T, Columns * Rows> cells_{};
};

// A one-dimensional array indexed from 0, checked the same way.
template <class T, int Size>
class CheckedArray {
 public:
  T& operator[](Int16 i) { return cells_[Index(i)]; }
  const T& operator[](Int16 i) const { return cells_[Index(i)]; }

 private:
  static int Index(Int16 i) {
    if (i.value() < 0 || i.value() >= Size) Raise(ErrorKind::SubscriptOutOfRange);
    return i.value();
  }
  std::array<T, Size> cells_{};
};

}  // namespace fx
