#pragma once
// The skeleton of every image program. A program is the frame bound, at
// compile time, to one MapVariant: a type that names its family (title and
// axis labels), lists its own real parameters, may precompute from them
// twice, and gives PointCount, the pure per-point rule.
//
//   struct Connset5 : MapVariantBase {
//     static constexpr FamilyText kFamily = kMandelbrotFamily;
//     Int16 PointCount(Real x0, Real y0, Int16 N) const;
//   };
//   int main(int argc, char** argv) {
//     return RunImageProgram<Connset5>("connset5", kConnset5About, argc, argv);
//   }
#include <algorithm>
#include <array>
#include <concepts>
#include <span>
#include <string>
#include <vector>

#include "common/arith.hpp"
#include "common/break_key.hpp"
#include "common/machine.hpp"
#include "common/ordered_rows.hpp"
#include "common/program_help.hpp"

namespace fx {

struct FamilyText {
  const char* title;
  const char* real_axis;
  const char* imaginary_axis;
};

inline constexpr FamilyText kMandelbrotFamily{"マンデルブロ集合表示プログラム", "Re c", "Im c"};
inline constexpr FamilyText kJuliaFamily{"ジュリア集合表示プログラム", "Re z", "Im z"};
inline constexpr FamilyText kNewtonFamily{"ニュートン法による解法プログラム", "Re z0", "Im z0"};

// One of a variant's own prompts and the value it sets.
struct RealParameter {
  const char* prompt;
  Real* value;
};

// What a variant does not have: no parameters, no precomputations.
struct MapVariantBase {
  std::span<const RealParameter> Parameters() { return {}; }
  void FirstPrecomputation() {}
  void SecondPrecomputation() {}
};

template <class V>
concept MapVariant = requires(V v, const V cv, Real r, Int16 n) {
  { V::kFamily } -> std::convertible_to<FamilyText>;
  { v.Parameters() } -> std::convertible_to<std::span<const RealParameter>>;
  v.FirstPrecomputation();
  v.SecondPrecomputation();
  { cv.PointCount(r, r, n) } -> std::same_as<Int16>;
};

// What the frame asks for every picture.
struct FrameParameters {
  Int16 WX, WY;
  Real Xmin, Xmax, Ymin, Ymax;
  Int16 N;
};

// count 0 gives colour 0; counts 1, 2, ... cycle through colours 1 to 14.
inline Int16 ColourOfCount(Int16 count) { return Rem(count - 1, 14) + 1; }

// The row counter "###/###" at column 1 of the current row.
void PrintRowCounter(TextConsole& console, Int16 row, Int16 rows);

// The four range prompts of a family, "<label> の範囲　Xmin = " and so on.
void AskRanges(TextConsole& console, const FamilyText& family, FrameParameters& p);

// The iteration limit, "計算の打ち切り回数　N = ".
Int16 AskIterationLimit(TextConsole& console);

// The size prompts, "画面の表示範囲　WX = " and "画面の表示範囲　WY = ".
void AskPictureSize(TextConsole& console, FrameParameters& p);

// " - done.", the bell, the plane files and the key that ends the run.
void FinishPicture(Machine& machine);

// The frame's walk over the pixels, row by row, one pixel at a time, the
// literal order: the row's counter, its point y0, then for every pixel its
// point x0, point(x0, y0) and commit(J, I, result).
template <class PointFn, class CommitFn>
void WalkPixels(Machine& machine, const FrameParameters& p, PointFn point, CommitFn commit) {
  const Real dx = (p.Xmax - p.Xmin) / (p.WX - 1);
  const Real dy = (p.Ymax - p.Ymin) / (p.WY - 1);
  const Int16 last_row = p.WY - 1;
  const Int16 last_column = p.WX - 1;
  for (Int16 I = 0; I <= last_row; ++I) {
    PrintRowCounter(machine.console, I + 1, p.WY);
    const Real y0 = p.Ymax - I * dy;
    for (Int16 J = 0; J <= last_column; ++J) {
      CheckBreak();
      const Real x0 = J * dx + p.Xmin;
      commit(J, I, point(x0, y0));
    }
  }
}

// The picture's pixels: count, then colour.
template <MapVariant V>
void DrawPicture(Machine& machine, const V& variant, const FrameParameters& p) {
  WalkPixels(
      machine, p, [&](Real x0, Real y0) { return variant.PointCount(x0, y0, p.N); },
      [&](Int16 J, Int16 I, Int16 count) {
        machine.screen.SetPixel(J.value(), I.value(), ColourOfCount(count).value());
      });
}

// A variant may give PointCountFast: the same rule with the same result and
// the same errors, that skips iterations which cannot change the outcome.
template <class V>
Int16 FastPointCount(const V& variant, Real x0, Real y0, Int16 N) {
  if constexpr (requires { variant.PointCountFast(x0, y0, N); }) {
    return variant.PointCountFast(x0, y0, N);
  } else {
    return variant.PointCount(x0, y0, N);
  }
}

// One row's results, computed ahead of its turn, and where it failed.
template <class T>
struct RowSlot {
  static constexpr int kNoError = -2;
  static constexpr int kRowStart = -1;  // the row's point y0 itself
  std::vector<T> values;
  int failed_column = kNoError;
  ErrorKind error_kind = ErrorKind::Overflow;
  std::string error_message;

  void Fail(int column, const PlatformError& e) {
    failed_column = column;
    error_kind = e.kind();
    error_message = e.what();
  }
  [[noreturn]] void Raise() const { throw PlatformError(error_kind, error_message); }
};

// What a walk without whole rows gives for one: nothing.
struct NoRowAtOnce {
  template <class T>
  bool operator()(std::span<const Real>, Real, std::span<T>) const { return false; }
};

// The frame's walk over the pixels with the points computed on `threads`
// cores: point(x0, y0) gives a pixel's result (a pure function, run on any
// thread); commit(J, I, result) does what the walk does with it, on this
// thread, pixel by pixel in the literal order, after the row's counter.
// Counter, pixels and error are exactly those of the one-thread walk.
// whole_row(x0s, y0, results) may give a row at once, from the points x0 of
// its columns: false leaves the row to point(), pixel by pixel.
template <class T, class PointFn, class CommitFn, class RowFn = NoRowAtOnce>
void WalkPixelsFast(Machine& machine, const FrameParameters& p, int threads, PointFn point,
                    CommitFn commit, RowFn whole_row = {}) {
  const Real dx = (p.Xmax - p.Xmin) / (p.WX - 1);
  const Real dy = (p.Ymax - p.Ymin) / (p.WY - 1);
  const Int16 last_column = p.WX - 1;
  const int rows = p.WY.value() > 0 ? p.WY.value() : 0;
  const int columns = p.WX.value() > 0 ? p.WX.value() : 0;
  // The columns' points x0, the same in every row; if one fails, every row
  // goes pixel by pixel and meets the failure in its place.
  std::vector<Real> x0s;
  try {
    x0s.reserve(static_cast<size_t>(columns));
    for (Int16 J = 0; J <= last_column; ++J) x0s.push_back(J * dx + p.Xmin);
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
        slot.failed_column = RowSlot<T>::kNoError;
        const Int16 I = row;
        int column = RowSlot<T>::kRowStart;
        try {
          const Real y0 = p.Ymax - I * dy;
          if (whole_rows && whole_row(std::span<const Real>(x0s), y0, std::span<T>(slot.values))) {
            return;
          }
          for (Int16 J = 0; J <= last_column; ++J) {
            column = J.value();
            if (BreakPressed()) Raise(ErrorKind::Break);  // give up the row at once
            const Real x0 = J * dx + p.Xmin;
            slot.values[static_cast<size_t>(column)] = point(x0, y0);
          }
        } catch (const PlatformError& e) {
          slot.Fail(column, e);
        }
      },
      [&](int s, int row) {
        const RowSlot<T>& slot = ring[static_cast<size_t>(s)];
        const Int16 I = row;
        PrintRowCounter(machine.console, I + 1, p.WY);
        if (slot.failed_column == RowSlot<T>::kRowStart) slot.Raise();
        for (int J = 0; J < columns; ++J) {
          if (J == slot.failed_column) slot.Raise();
          commit(Int16(J), I, slot.values[static_cast<size_t>(J)]);
        }
      });
}

// The pixels as DrawPicture sets them, with rows computed on `threads` cores
// and committed in order: the same counter, pixels and error. A variant may
// give RowCountsFast(x0s, y0, N, counts): PointCountFast of a whole row at
// once, or false to leave the row to PointCountFast.
template <MapVariant V>
void DrawPictureFast(Machine& machine, const V& variant, const FrameParameters& p,
                     int threads = AllCores()) {
  WalkPixelsFast<Int16>(
      machine, p, threads,
      [&](Real x0, Real y0) { return FastPointCount(variant, x0, y0, p.N); },
      [&](Int16 J, Int16 I, Int16 count) {
        machine.screen.SetPixel(J.value(), I.value(), ColourOfCount(count).value());
      },
      [&](std::span<const Real> x0s, Real y0, std::span<Int16> counts) {
        if constexpr (requires { variant.RowCountsFast(x0s, y0, p.N, counts); }) {
          return variant.RowCountsFast(x0s, y0, p.N, counts);
        } else {
          return false;
        }
      });
}

// The frame's steps, once, in order.
template <MapVariant V>
void RunImageFrame(Machine& machine, V& variant) {
  TextConsole& console = machine.console;
  machine.SetGraphicsMode();
  machine.ClearScreen();
  console.PrintText(V::kFamily.title);
  FrameParameters p;
  AskPictureSize(console, p);
  for (const RealParameter& own : variant.Parameters()) *own.value = console.InputReal(own.prompt);
  AskRanges(console, V::kFamily, p);
  p.N = AskIterationLimit(console);
  variant.FirstPrecomputation();
  machine.ClearScreen();
  machine.screen.FillBox(0, 0, (p.WX - 1).value(), (p.WY - 1).value(), 15);
  variant.SecondPrecomputation();
  DrawPictureFast(machine, variant, p);
  FinishPicture(machine);
}

// The --help page of an image program (frame_help.cpp): the frame's prompts
// with the family's labels and the program's own prompts in their place.
std::string ImageProgramHelp(const char* name, const FamilyText& family,
                             std::span<const RealParameter> own, const ProgramAbout& about);

template <MapVariant V>
int RunImageProgram(const char* name, const ProgramAbout& about, int argc, const char* const* argv) {
  V shown;  // only its prompts, for the help
  const std::string help = ImageProgramHelp(name, V::kFamily, shown.Parameters(), about);
  return RunProgram(ProgramInfo{name, help.c_str(), true}, argc, argv, [](Machine& machine) {
    V variant;
    RunImageFrame(machine, variant);
  });
}

}  // namespace fx
