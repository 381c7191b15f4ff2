#include "relief/drawing/display_map.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "machine/break_key.hpp"
#include "frame/frame_dialogue.hpp"
#include "relief/drawing/cover_map.hpp"
#include "relief/drawing/draw_list.hpp"
#include "relief/drawing/fine.hpp"
#include "relief/drawing/fine_guard.hpp"
#include "relief/drawing/light_terms.hpp"
#include "relief/drawing/scan.hpp"

namespace fx {

namespace {

Vec3 VertexNormalAt(const ReliefScene& s, Int16 c, Int16 r) {
  return Vec3{s.VertexNormal.x(c, r), s.VertexNormal.y(c, r), s.VertexNormal.z(c, r)};
}

bool Same(const Vec3& a, const Vec3& b) {
  return a.x.value() == b.x.value() && a.y.value() == b.y.value() && a.z.value() == b.z.value();
}

Int16 Pixel(Real screen_position) {
  return FloorToInt16(screen_position + Real::FromBits(0x3F000000));  // + 0.5
}

// A grid point's pixel, found from its screen position every time.
struct PixelsOfScene {
  const ReliefScene& s;
  Int16 X(Int16 c, Int16 r) const { return Pixel(s.SX(c, r)); }
  Int16 Y(Int16 c, Int16 r) const { return Pixel(s.SY(c, r)); }
};

// The fine shading of a triangle, every pixel of it: the literal drawing's.
struct EveryPixel {
  template <Canvas C>
  void operator()(const ReliefScene& s, const SpanTable& spans, C& canvas, const FineTriangle& t,
                  Int16, Int16, Int16) const {
    DrawFineTriangle(s, spans, canvas, t);
  }
};

// One triangle of grid corners (ck, rk), lit with the normal of cell (J, I)
// (`which` 0: FacetA, 1: FacetB): back faces, unlit faces, then flat or
// fine shading, the last by `fine`. It is set up in the drawing's `spans`,
// its corners' pixels come from `pixels`; the scene is only read.
template <Canvas C, class Pixels, class Fine>
void ShadeTriangle(const ReliefScene& s, SpanTable& spans, C& canvas, const Pixels& pixels,
                   Int16 c1, Int16 r1, Int16 c2, Int16 r2, Int16 c3, Int16 r3, Int16 J, Int16 I,
                   Int16 which, const Fine& fine) {
  const Int16 X1 = pixels.X(c1, r1), Y1 = pixels.Y(c1, r1);
  const Int16 X2 = pixels.X(c2, r2), Y2 = pixels.Y(c2, r2);
  const Int16 X3 = pixels.X(c3, r3), Y3 = pixels.Y(c3, r3);
  SetUpTriangle(spans, X1, Y1, X2, Y2, X3, Y3);

  const VectorGrid& facet = which == 0 ? s.FacetA : s.FacetB;
  const Vec3 N{facet.x(J, I), facet.y(J, I), facet.z(J, I)};
  Vec3 E{s.Xfrom - c1, s.Yfrom - s.H(c1, r1), s.Zfrom - r1};
  DivideByLength(E);
  const Vec3 L = Light(s);
  const Real NL = Dot(N, L);

  if (Dot(E, N) <= 0) {
    FillTriangleFlat(spans, canvas, kBackFaceLevel);
    return;
  }
  if (NL <= 0 && Same(VertexNormalAt(s, c1, r1), VertexNormalAt(s, c2, r2)) &&
      Same(VertexNormalAt(s, c2, r2), VertexNormalAt(s, c3, r3))) {
    FillTriangleFlat(spans, canvas, kAmbientLevel);
    return;
  }
  if (DrawsFlat(s)) {
    const Vec3 R = Reflection(N, L, NL);
    const Real Intensity = LitIntensity(NL, Dot(E, R));
    FillTriangleFlat(spans, canvas, Intensity);
    return;
  }
  fine(s, spans, canvas, PrepareFineTriangle(s, c1, r1, c2, r2, c3, r3, which), J, I, which);
}

// Both triangles of cell (j+1, i+1) in their order, as
// f(c1, r1, c2, r2, c3, r3, J, I, which).
template <class F>
void ForTrianglesOfCell(Int16 j, Int16 i, F f) {
  f(j, i, j, i + 1, j + 1, i, j + 1, i + 1, 0);
  f(j + 1, i + 1, j + 1, i, j, i + 1, j + 1, i + 1, 1);
}

// Both triangles of cell (j+1, i+1), their fine shading by `fine`.
template <Canvas C, class Pixels, class Fine = EveryPixel>
void ShadeCell(const ReliefScene& s, SpanTable& spans, C& canvas, const Pixels& pixels, Int16 j,
               Int16 i, const Fine& fine = Fine{}) {
  ForTrianglesOfCell(j, i, [&](Int16 c1, Int16 r1, Int16 c2, Int16 r2, Int16 c3, Int16 r3, Int16 J,
                               Int16 I, Int16 which) {
    ShadeTriangle(s, spans, canvas, pixels, c1, r1, c2, r2, c3, r3, J, I, which, fine);
  });
}

// The rows of cells drawn are 1 .. NY − 3: grid rows 0, NY − 2 and NY − 1
// start none. The counter of row i counts those three too, so that it ends
// at NY.
constexpr int kGridRowsWithoutCells = 3;

void PrintCellRowCounter(TextConsole& console, Int16 i, const ReliefScene& s) {
  PrintRowCounter(console, i + kGridRowsWithoutCells, s.NY);
}

}  // namespace

void DisplayMap(const ReliefScene& s, Machine& machine) {
  SpanTable spans;
  const Int16 last_row = s.NY - 3, last_column = s.NX - 3;
  for (Int16 i = 1; i <= last_row; ++i) {
    PrintCellRowCounter(machine.console, i, s);
    for (Int16 j = 1; j <= last_column; ++j) {
      CheckBreak();
      ShadeCell(s, spans, machine.screen, PixelsOfScene{s}, j, i);
    }
  }
  machine.console.PrintText(" - done.");
}

namespace {

// The pixels of the grid points on rows i and i+1, which the cells of row
// i share: each point is a corner of up to six triangles, and its pixel is
// found once. A point whose pixel cannot be found is marked, and found
// again where the drawing reaches it, so that it fails there.
class PixelsOfTwoRows {
 public:
  void Find(const ReliefScene& s, Int16 i) {
    s_ = &s;
    i_ = i.value();
    const int last_column = std::min(s.NX.value() - 2, kReliefGridSize - 1);
    for (int k = 0; k < 2; ++k) {
      for (int c = 1; c <= last_column; ++c) {
        x_[k][c] = Try([&] { return Pixel(s.SX(c, i + k)); });
        y_[k][c] = Try([&] { return Pixel(s.SY(c, i + k)); });
      }
    }
  }
  Int16 X(Int16 c, Int16 r) const { return Found(x_, c, r, [&] { return Pixel(s_->SX(c, r)); }); }
  Int16 Y(Int16 c, Int16 r) const { return Found(y_, c, r, [&] { return Pixel(s_->SY(c, r)); }); }

 private:
  static constexpr int kNotFound = -65536;
  using Table = std::array<std::array<int, kReliefGridSize>, 2>;

  template <class Find>
  static int Try(Find find) {
    try {
      return find().value();
    } catch (const PlatformError&) {
      return kNotFound;
    }
  }
  template <class Find>
  Int16 Found(const Table& table, Int16 c, Int16 r, Find find) const {
    const int v = table[static_cast<size_t>(r.value() - i_)][static_cast<size_t>(c.value())];
    return v == kNotFound ? find() : Int16(v);
  }

  const ReliefScene* s_ = nullptr;
  int i_ = 0;
  Table x_{}, y_{};
};

// A row of cells shaded ahead of its turn: its own spans and corner pixels,
// what its cells draw, and the error that stopped it.
struct CellRow {
  SpanTable spans;
  PixelsOfTwoRows pixels;
  DrawList steps;
  std::vector<size_t> cell_end;  // steps drawn by the end of each cell shaded
  RowFault fault;                // at the cell, the last of cell_end, that raised it
};

// Steps a row's list has room for from the start: a row of the typical map
// draws at most some 2,200; a row of a closer view grows its list a few
// times, and keeps what it has grown to for the rest of the run.
constexpr size_t kStepsReserved = 8 * 1024;

// Pixels that a later triangle draws over are left out of the fine shading.
// Why the picture stays the same: the drawing's order of triangles is fixed,
// so the cover map, made from every triangle's spans before the drawing,
// knows for each pixel the last triangle that draws it (CoverMap); a pixel
// left out of an earlier triangle is drawn over by that one, so the screen
// at the end is the same. Leaving out a pixel's shading also leaves out
// whatever error it would have raised, so it is done only in a triangle
// whose pixels are proven unable to fail (relief/drawing/fine_guard.cpp). Only when
// the drawing stops early (an error, the break key) is the screen not yet
// drawn over where pixels were left out: it is then put back as it was
// before the drawing and drawn again the literal way up to where the
// drawing stopped (DrawAgainLiterally), which meets no error on the way,
// since the shading left out cannot fail and the rest already ran without
// one.

// The triangles of the drawing in their order, from 0.
int32_t TriangleIndex(Int16 J, Int16 I, Int16 which, int cells) {
  return ((I.value() - 2) * cells + (J.value() - 2)) * 2 + which.value();
}

// The fine shading of the fast drawing: with a cover map, every pixel but
// those a later triangle draws over, in a triangle proven unable to fail.
struct UncoveredPixels {
  const CoverMap* cover;  // none: every pixel
  FineGuardScene guard;
  int cells;

  template <Canvas C>
  void operator()(const ReliefScene& s, const SpanTable& spans, C& canvas, const FineTriangle& t,
                  Int16 J, Int16 I, Int16 which) const {
    if (cover == nullptr || !FinePixelsCannotFail(s, guard, t, spans)) {
      DrawFineTriangle(s, spans, canvas, t);
      return;
    }
    const int32_t index = TriangleIndex(J, I, which, cells);
    DrawFineTriangleExcept(s, spans, canvas, t,
                           [&](int x, int y) { return cover->Last(x, y) > index; });
  }
};

// Marks the spans of the triangles of row `row` of cells on `cover`; false
// when the pixels of a corner or the spans of a triangle cannot be found.
bool MarkCover(const ReliefScene& s, CoverMap& cover, int row, int cells) {
  try {
    const Int16 i = row + 1;
    PixelsOfTwoRows pixels;
    pixels.Find(s, i);
    SpanTable spans;
    for (Int16 j = 1; j <= cells; ++j) {
      ForTrianglesOfCell(j, i, [&](Int16 c1, Int16 r1, Int16 c2, Int16 r2, Int16 c3, Int16 r3,
                                   Int16 J, Int16 I, Int16 which) {
        SetUpTriangle(spans, pixels.X(c1, r1), pixels.Y(c1, r1), pixels.X(c2, r2), pixels.Y(c2, r2),
                      pixels.X(c3, r3), pixels.Y(c3, r3));
        cover.Cover(spans, TriangleIndex(J, I, which, cells));
      });
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The cover map, made by the drawing's own workers before they shade (a
// pass of its own would cost another round of handing rows out and back):
// each marks rows until none is left, then waits until all are marked. Complete
// gives the map, or none when some triangle's corners or spans cannot be
// found: the drawing stops there with that error, and no triangle after it
// may count as drawing over anything.
class SharedCover {
 public:
  SharedCover(const ReliefScene& s, int rows, int cells) : s_(s), rows_(rows), cells_(cells) {}

  const CoverMap* Complete() {
    for (int row; (row = next_.fetch_add(1)) < rows_;) {
      const bool marked = MarkCover(s_, map_, row, cells_);
      std::lock_guard lock(mutex_);
      failed_ = failed_ || !marked;
      if (++marked_ == rows_) all_marked_.notify_all();
    }
    std::unique_lock lock(mutex_);
    all_marked_.wait(lock, [&] { return marked_ == rows_; });
    return failed_ ? nullptr : &map_;
  }

 private:
  const ReliefScene& s_;
  const int rows_, cells_;
  CoverMap map_;
  std::atomic<int> next_{0};
  std::mutex mutex_;
  std::condition_variable all_marked_;
  int marked_ = 0;
  bool failed_ = false;
};

// The screen as the literal drawing leaves it when it stops after `done`
// cells (in the drawing's order), or, with `failed`, in the cell after them
// with its error, which is raised here.
void DrawAgainLiterally(const ReliefScene& s, GraphicsScreen& screen, const GraphicsScreen& before,
                        int done, bool failed, int cells) {
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const int colour = before.GetPixel(x, y);
      if (screen.GetPixel(x, y) != colour) screen.SetPixel(x, y, colour);
    }
  }
  if (cells <= 0) return;
  SpanTable spans;
  const int last = failed ? done + 1 : done;
  for (int n = 0; n < last; ++n) {
    ShadeCell(s, spans, screen, PixelsOfScene{s}, Int16(n % cells + 1), Int16(n / cells + 1));
  }
}

}  // namespace

struct FastDrawing::Rows {
  Rows(const ReliefScene& s, int rows, int cells, int slots)
      : ring(static_cast<size_t>(slots)), cover(s, rows, cells), guard(GuardOfScene(s)) {
    for (CellRow& row : ring) {
      row.steps = DrawList(kStepsReserved);
      row.cell_end.reserve(static_cast<size_t>(cells));
    }
  }
  std::vector<CellRow> ring;
  SharedCover cover;
  FineGuardScene guard;
  GraphicsScreen before{1, 1};  // the screen the drawing began on
  bool begun = false;
  int done = 0;                 // cells drawn on the screen
  bool failed = false;          // the last of them raised its error
};

FastDrawing::FastDrawing(const ReliefScene& s, int threads) : s_(s) {
  const Int16 last_row = s.NY - 3, last_column = s.NX - 3;
  rows_ = std::max(0, last_row.value());
  cells_ = std::max(0, last_column.value());
  // Room for workers to run well ahead of a costly row being committed.
  slots_ = std::max(1, std::min(rows_, 4 * std::max(1, threads)));
  rows_state_ = std::make_unique<Rows>(s, rows_, cells_, slots_);
}

FastDrawing::~FastDrawing() = default;

void FastDrawing::Compute(int slot, int row) {
  CellRow& r = rows_state_->ring[static_cast<size_t>(slot)];
  r.steps.Clear();
  r.cell_end.clear();
  r.fault.Clear();
  const UncoveredPixels fine{rows_state_->cover.Complete(), rows_state_->guard, cells_};
  try {
    const Int16 i = row + 1;
    r.pixels.Find(s_, i);
    for (Int16 j = 1; j <= cells_; ++j) {
      ShadeCell(s_, r.spans, r.steps, r.pixels, j, i, fine);
      r.cell_end.push_back(r.steps.size());
    }
  } catch (...) {
    r.fault.Record(static_cast<int>(r.cell_end.size()));
    r.cell_end.push_back(r.steps.size());
  }
}

void FastDrawing::Begin(const GraphicsScreen& screen) {
  rows_state_->before = screen;
  rows_state_->begun = true;
}

void FastDrawing::CommitCounter(int row, Machine& machine) const {
  PrintCellRowCounter(machine.console, Int16(row + 1), s_);
}

void FastDrawing::Commit(int slot, int row, Machine& machine) {
  Rows& state = *rows_state_;
  const CellRow& r = state.ring[static_cast<size_t>(slot)];
  CommitCounter(row, machine);
  size_t from = 0;
  for (size_t cell = 0; cell < r.cell_end.size(); ++cell) {
    CheckBreak();
    r.steps.Replay(machine.screen, from, r.cell_end[cell]);
    from = r.cell_end[cell];
    state.failed = r.fault.at() == static_cast<int>(cell);
    r.fault.RaiseAt(static_cast<int>(cell));
    ++state.done;
  }
}

void FastDrawing::Recover(Machine& machine) const {
  if (!rows_state_->begun) return;
  DrawAgainLiterally(s_, machine.screen, rows_state_->before, rows_state_->done,
                     rows_state_->failed, cells_);
}

void DisplayMapFast(const ReliefScene& s, Machine& machine, int threads) {
  if (threads <= 1 || DrawsFlat(s)) {
    DisplayMap(s, machine);
    return;
  }
  FastDrawing drawing(s, threads);
  drawing.Begin(machine.screen);
  try {
    ForRowsInOrder(
        drawing.rows(), threads, drawing.slots(),
        [&](int slot, int row) { drawing.Compute(slot, row); },
        [&](int slot, int row) { drawing.Commit(slot, row, machine); });
  } catch (...) {
    drawing.Recover(machine);
    throw;
  }
  machine.console.PrintText(" - done.");
}

}  // namespace fx
