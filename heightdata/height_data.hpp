#pragma once
// The height-data programs: the picture of an escape-time set of z² + c
// with, beside each point's count, a smooth height from how fast the point
// escapes. After the picture the heights are scaled to run from 0 (the
// highest escape height) to the asked Height (the points that stay) and
// written to "map.dat".
//
//   int main(int argc, char** argv) {
//     return RunHeightProgram<Hgtconn>("hgtconn", kHgtconnAbout, argc, argv);
//   }
#include <array>
#include <memory>
#include <span>

#include "common/arith.hpp"
#include "common/break_key.hpp"
#include "common/checked_grid.hpp"
#include "common/image_frame.hpp"
#include "common/machine.hpp"
#include "common/program_help.hpp"

namespace fx {

// h of every point, indexed (column J, row I); a store beyond 200 is the
// subscript error.
using HeightGrid = CheckedGrid<Real, 201, 201>;

// 2^k: 1.0 doubled k times, each doubling stored as a single, so that
// k = 128 leaves the single range (Overflow).
Real PowerOfTwo(Int16 k);

// What one point gives: the step at which it escaped (0 if it stayed) and
// its escape height (0 if it stayed).
struct PointHeight {
  Int16 count;
  Real h;
};

// The Mandelbrot set: z from 0 under z² + c, c the point.
struct Hgtconn {
  static constexpr FamilyText kFamily{"マンデルブロ集合 高さデータ取得プログラム", "Re c", "Im c"};
  std::span<const RealParameter> Parameters() { return {}; }
  PointHeight HeightAt(Real x0, Real y0, Int16 N) const;
};

// The Julia set of z² + c, c = A + Bi, z from the point.
struct Hgtfill {
  static constexpr FamilyText kFamily{"ジュリア集合 高さデータ取得プログラム", "Re z", "Im z"};
  Real A, B;

  Hgtfill() = default;
  Hgtfill(Real a, Real b) : A(a), B(b) {}
  Hgtfill(const Hgtfill&) = delete;  // the prompts point into this one
  Hgtfill& operator=(const Hgtfill&) = delete;

  std::span<const RealParameter> Parameters() { return prompts_; }
  PointHeight HeightAt(Real x0, Real y0, Int16 N) const;

 private:
  std::array<RealParameter, 2> prompts_{{{"パラメータ　A = ", &A}, {"パラメータ　B = ", &B}}};
};

// The picture's parameters and the height the highest point gets.
struct HeightParameters {
  FrameParameters frame;
  Real Height;
};

// Size, Height, the program's own prompts, ranges and N, in that order.
void AskHeightParameters(TextConsole& console, const FamilyText& family,
                         std::span<const RealParameter> own, HeightParameters& p);

// "map.dat" from the complete grid: WX, WY, then Height − h·scale of every
// point, row by row, with the row counter once more.
void WriteHeightMap(TextConsole& console, const HeightGrid& grid, const HeightParameters& p,
                    Real scale);

// What the walk does with a point: its h into the grid (the subscript error
// comes before the pixel is drawn), hpeak, then the pixel.
inline void KeepHeight(Machine& machine, HeightGrid& grid, Real& hpeak, Int16 J, Int16 I,
                       const PointHeight& point) {
  grid(J, I) = point.h;
  if (point.h > hpeak) hpeak = point.h;
  machine.screen.SetPixel(J.value(), I.value(), ColourOfCount(point.count).value());
}

// The pixels row by row, as the image frame walks them, keeping each
// point's h in the grid; returns hpeak, the largest h.
template <class V>
Real DrawHeights(Machine& machine, const V& variant, const FrameParameters& p, HeightGrid& grid) {
  Real hpeak = 0;
  WalkPixels(
      machine, p, [&](Real x0, Real y0) { return variant.HeightAt(x0, y0, p.N); },
      [&](Int16 J, Int16 I, const PointHeight& point) { KeepHeight(machine, grid, hpeak, J, I, point); });
  return hpeak;
}

// DrawHeights with the points computed on `threads` cores: the same
// counter, pixels, grid, hpeak and error.
template <class V>
Real DrawHeightsFast(Machine& machine, const V& variant, const FrameParameters& p,
                     HeightGrid& grid, int threads = AllCores()) {
  Real hpeak = 0;
  WalkPixelsFast<PointHeight>(
      machine, p, threads, [&](Real x0, Real y0) { return variant.HeightAt(x0, y0, p.N); },
      [&](Int16 J, Int16 I, const PointHeight& point) { KeepHeight(machine, grid, hpeak, J, I, point); });
  return hpeak;
}

// The whole run, once, in order. The title and prompts stay on the text
// screen while the picture is drawn; the screen is cleared after the key.
template <class V>
void RunHeightData(Machine& machine, V& variant) {
  TextConsole& console = machine.console;
  machine.SetGraphicsMode();
  machine.ClearScreen();
  const auto grid = std::make_unique<HeightGrid>();
  console.PrintText(V::kFamily.title);
  HeightParameters p;
  AskHeightParameters(console, V::kFamily, variant.Parameters(), p);
  machine.screen.FillBox(0, 0, (p.frame.WX - 1).value(), (p.frame.WY - 1).value(), 15);
  const Real hpeak = DrawHeightsFast(machine, variant, p.frame, *grid);
  const Real scale = p.Height / hpeak;
  WriteHeightMap(console, *grid, p, scale);
  FinishPicture(machine);
  machine.ClearScreen();
}

// The --help page of a height-data program (height_help.cpp): size,
// Height, its own prompts, ranges and N, and the files it leaves.
std::string HeightProgramHelp(const char* name, const FamilyText& family,
                              std::span<const RealParameter> own, const ProgramAbout& about);

template <class V>
int RunHeightProgram(const char* name, const ProgramAbout& about, int argc, const char* const* argv) {
  V shown;  // only its prompts, for the help
  const std::string help = HeightProgramHelp(name, V::kFamily, shown.Parameters(), about);
  return RunProgram(ProgramInfo{name, help.c_str()}, argc, argv, [](Machine& machine) {
    V variant;
    RunHeightData(machine, variant);
  });
}

}  // namespace fx
