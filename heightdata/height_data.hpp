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
#include <concepts>
#include <memory>
#include <span>

#include "machine/arith.hpp"
#include "machine/break_key.hpp"
#include "machine/checked_grid.hpp"
#include "frame/image_frame.hpp"
#include "computer/machine.hpp"
#include "frame/program_help.hpp"

namespace fx {

// The height programs' own prompt, asked after the size prompts.
inline constexpr const char* kPromptHeight = "最終的な高さ　Height = ";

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

// A height program's variant: its family's texts, its own real parameters,
// and the count and escape height of a point.
template <class V>
concept HeightVariant = requires(V v, const V cv, Real r, Int16 n) {
  { V::kFamily } -> std::convertible_to<FamilyText>;
  { v.Parameters() } -> std::convertible_to<std::span<const RealParameter>>;
  { cv.HeightAt(r, r, n) } -> std::same_as<PointHeight>;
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
  SetCountPixel(machine, J, I, point.count);
}

// The pixels row by row, as the image frame walks them, keeping each
// point's h in the grid; returns hpeak, the largest h.
template <HeightVariant V>
Real DrawHeights(Machine& machine, const V& variant, const FrameParameters& p, HeightGrid& grid) {
  Real hpeak = 0;
  WalkPixels(
      machine, p, [&](Real x0, Real y0) { return variant.HeightAt(x0, y0, p.N); },
      [&](Int16 J, Int16 I, const PointHeight& point) { KeepHeight(machine, grid, hpeak, J, I, point); });
  return hpeak;
}

// DrawHeights with the points computed on `threads` cores: the same
// counter, pixels, grid, hpeak and error.
template <HeightVariant V>
Real DrawHeightsFast(Machine& machine, const V& variant, const FrameParameters& p,
                     HeightGrid& grid, int threads = AllCores()) {
  Real hpeak = 0;
  WalkPixelsFast<PointHeight>(
      machine, p, threads, [&](Real x0, Real y0) { return variant.HeightAt(x0, y0, p.N); },
      [&](Int16 J, Int16 I, const PointHeight& point) { KeepHeight(machine, grid, hpeak, J, I, point); });
  return hpeak;
}

// The --help page of a height-data program (height_help.cpp): size,
// Height, its own prompts, ranges and N, and the files it leaves.
std::string HeightProgramHelp(const char* name, const FamilyText& family,
                              std::span<const RealParameter> own, const ProgramAbout& about);

// The height programs: size, Height, own parameters, ranges and N; the
// picture drawn beside the grid of heights, then "map.dat". The title and
// prompts stay on the text screen while the picture is drawn; the screen is
// cleared after the key.
struct HeightPictures {
  using Picture = HeightParameters;
  template <HeightVariant V>
  static Picture Ask(TextConsole& console, V& variant) {
    Picture p;
    AskHeightParameters(console, V::kFamily, variant.Parameters(), p);
    return p;
  }
  template <HeightVariant V>
  static void BeforeBackdrop(Machine&, V&, const Picture&) {}
  template <HeightVariant V>
  static void Draw(Machine& machine, const V& variant, const Picture& p) {
    const auto grid = std::make_unique<HeightGrid>();
    const Real hpeak = DrawHeightsFast(machine, variant, p.frame, *grid);
    const Real scale = p.Height / hpeak;
    WriteHeightMap(machine.console, *grid, p, scale);
  }
  template <HeightVariant V>
  static bool NextView(Machine& machine, const V&, const Picture&) {
    machine.console.WaitForKey();
    return false;
  }
  static void AfterKey(Machine& machine) { machine.ClearScreen(); }
  static constexpr auto Help = HeightProgramHelp;
  static constexpr bool kTakesScreen = false;
};

template <HeightVariant V>
int RunHeightProgram(const char* name, const ProgramAbout& about, int argc, const char* const* argv) {
  return RunPictureProgram<HeightPictures, V>(name, about, argc, argv);
}

}  // namespace fx
