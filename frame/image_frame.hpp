#pragma once
// The skeleton of every image program. A program is the frame bound, at
// compile time, to one MapVariant (frame/map_variant.hpp):
//
//   template <class F>
//   struct Connset5Of : MapVariantBase<F>, OrbitVariant<Connset5Of<F>, F> {
//     static constexpr FamilyText kFamily = kMandelbrotFamily;
//   };
//   int main(int argc, char** argv) {   // explore/image_program.hpp
//     return RunImageProgram<Connset5Of>("connset5", kConnset5About, argc, argv);
//   }
//
// The variant is a template over the number format (formats/number_format.hpp)
// that --precision chooses; the frame computes dx, dy, x0 and y0 in it
// (frame/pixel_point.hpp) and hands them to the variant's counts.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "frame/band_colour.hpp"
#include "frame/frame_dialogue.hpp"
#include "computer/machine.hpp"
#include "frame/deep_rows.hpp"
#include "frame/exact_rows.hpp"
#include "frame/map_variant.hpp"
#include "threads/ordered_rows.hpp"
#include "frame/pixel_walk.hpp"
#include "frame/program_help.hpp"
#include "platform/vector_units.hpp"

namespace fx {

// count 0 gives colour 0; counts 1, 2, ... cycle through colours 1 to 14
// (a count of the machine's Int16, or of a wider format's Int32).
inline Int16 ColourOfCount(Int16 count) { return Rem(count - 1, 14) + 1; }
template <std::same_as<Int32> Int>
Int ColourOfCount(Int count) { return Rem(count - 1, 14) + 1; }

// ColourOfCount of every count that is not negative, made at compile time,
// so that a row's colours are looked up. For such a count, count − 1 ≥ −1
// cannot overflow and Rem truncates as the integers' % does, so
// ColourOfCount is the plain (count − 1) % 14 + 1 (count 0: −1 + 1), as the
// tests hold it for every count.
inline constexpr auto kColourOfCount = [] {
  std::array<uint8_t, 32768> colours{};
  for (int count = 0; count < 32768; ++count) colours[count] = static_cast<uint8_t>((count - 1) % 14 + 1);
  return colours;
}();

// The colours of eight counts, count i in byte i, where none of them is
// negative (false where one is, for ColourOfCount to meet in its place).
// A wider format's count beyond the table is met in its place too.
template <class Int>
bool ColoursOfEight(const Int* counts, uint64_t& colours) {
  colours = 0;
  for (int i = 0; i < 8; ++i) {
    const auto count = counts[i].value();
    if (count < 0 || count >= static_cast<int>(kColourOfCount.size())) return false;
    colours |= static_cast<uint64_t>(kColourOfCount[static_cast<size_t>(count)]) << (8 * i);
  }
  return true;
}

// ColourOfCount of each of n counts of the machine's Int16, count i's in
// colours[i], where none of them is negative (false where one is, the
// colours then unspecified, for ColourOfCount to meet in its place). For
// 1 <= count <= 32767, count − 1 lies in 0 … 32766, where its remainder as
// an unsigned 16-bit number is the integers' %, so the colour is
// (count − 1) % 14 + 1 as kColourOfCount has it; count 0 gives 0. Plain
// loops over 16-bit values, which the compiler runs in vector registers;
// 32 counts at a time where the processor has AVX-512BW
// (count_colours_avx512.cpp, which reads the counts' 16 bits as they are
// kept).
bool ColoursOfCountsAvx512(const void* counts, int n, uint8_t* colours);
inline bool ColoursOfCounts(const Int16* counts, int n, uint8_t* colours) {
  static_assert(sizeof(Int16) == 2 && std::is_trivially_copyable_v<Int16>);
  int done = 0;
  if (n >= 32 && HaveAvx512Bytes()) {
    done = n / 32 * 32;
    if (!ColoursOfCountsAvx512(counts, done, colours)) return false;
  }
  int sign = 0;  // the counts or'ed: negative where one of them is
  for (int i = done; i < n; ++i) sign |= counts[i].value();
  if (sign < 0) return false;
  for (int i = done; i < n; ++i) {
    const auto count = static_cast<uint16_t>(counts[i].value());
    const auto below = static_cast<uint16_t>(count - 1);
    colours[i] = count == 0 ? uint8_t{0} : static_cast<uint8_t>(below % 14 + 1);
  }
  return true;
}

template <class Int>
void SetCountPixel(Machine& machine, Int16 J, Int16 I, Int count) {
  machine.screen.SetPixel(J.value(), I.value(), ColourOfCount(count).value());
}

// The picture's pixels: count, then colour.
template <MapVariant V>
void DrawPicture(Machine& machine, const V& variant, const FrameParametersOf<typename V::Format>& p) {
  using Int = typename V::Format::Int;
  WalkPixels(
      machine, p, [&](const auto& x0, const auto& y0) { return variant.PointCount(x0, y0, p.N); },
      [&](Int16 J, Int16 I, Int count) { SetCountPixel(machine, J, I, count); });
}

// Pixels J .. J + 7 of a part that starts at column `first` and ends before
// `end`, at once where J starts a byte and none of their counts is negative
// (ColoursOfEight), else pixel J alone, each met in its place; J moves on
// past them.
template <class Int>
void EightOrOne(int first, std::span<const Int> counts, PackedRow& row, int& J, int end) {
  uint64_t colours = 0;
  if (J % 8 == 0 && J + 8 <= end && ColoursOfEight(&counts[static_cast<size_t>(J - first)], colours)) {
    row.SetEight(J, colours);
    J += 8;
  } else {
    row.Set(J, ColourOfCount(counts[static_cast<size_t>(J - first)]).value());
    ++J;
  }
}

// The pixels as DrawPicture sets them, with rows computed on `threads` cores
// and committed in order: the same counter, pixels and error. The workers
// also turn counts into colours and pack them as the planes keep them, so
// that the one thread that commits only copies each row onto the screen.
// whole_row gives a row's counts at once as WalkRowsFast has it.
// point(x0, y0) gives a pixel's count where whole_row leaves its row
// (PointCountFast, below). With `bands` other than 1 each count's colour
// is BandColourOfCount's.
template <MapVariant V, class PointFn, class RowFn>
void DrawPictureRowsBy(Machine& machine, const FrameParametersOf<typename V::Format>& p, int threads,
                       PointFn point, RowFn whole_row, int bands = 1) {
  using Int = typename V::Format::Int;
  PackedRow blank;
  blank.Reset(p.WX.value() > 0 ? p.WX.value() : 0);
  WalkRowsFast<Int, PackedRow>(
      machine, p, threads, point,
      whole_row, blank,
      [bands](int first, std::span<const Int> counts, PackedRow& row, int& J) {
        const int end = first + static_cast<int>(counts.size());
        if (bands != 1) {
          for (; J < end; ++J) row.Set(J, BandColourOfCount(counts[static_cast<size_t>(J - first)].value(), bands));
          return;
        }
        // A part starts at a multiple of 8: its whole bytes go in runs
        // (the machine's counts) or eight pixels at once where no count is
        // negative, the rest pixel by pixel, each met in its place.
        while (J < end) {
          if constexpr (std::same_as<Int, Int16>) {
            // The machine's counts a run of whole bytes at once, where
            // none of the run is negative; else the run the ways below.
            constexpr int kRun = 256;
            if (J % 8 == 0 && end - J >= 8) {
              const int n = std::min(kRun, (end - J) / 8 * 8);
              uint8_t colours[kRun];
              if (ColoursOfCounts(&counts[static_cast<size_t>(J - first)], n, colours)) {
                row.SetColours(J, colours, n);
                J += n;
                continue;
              }
              for (const int run_end = J + n; J < run_end;) EightOrOne(first, counts, row, J, end);
              continue;
            }
          }
          EightOrOne(first, counts, row, J, end);
        }
      },
      [&](Int16 I, std::span<const Int> counts, const PackedRow& row) {
        machine.screen.SetRow(I.value(), static_cast<int>(counts.size()), row);
      });
}

template <MapVariant V, class RowFn>
void DrawPictureRows(Machine& machine, const V& variant, const FrameParametersOf<typename V::Format>& p,
                     int threads, RowFn whole_row, int bands = 1) {
  using Real = typename V::Format::Real;
  DrawPictureRowsBy<V>(
      machine, p, threads, [&](const Real& x0, const Real& y0) { return variant.PointCountFast(x0, y0, p.N); },
      whole_row, bands);
}

// DrawPictureRows with the variant's own whole rows (its vector lanes).
template <MapVariant V>
void DrawPictureFast(Machine& machine, const V& variant, const FrameParametersOf<typename V::Format>& p,
                     int threads = AllCores(), int bands = 1) {
  using Real = typename V::Format::Real;
  using Int = typename V::Format::Int;
  DrawPictureRows(
      machine, variant, p, threads,
      [&](std::span<const Real> x0s, const Real& y0, std::span<Int> counts) {
        return variant.RowCountsFast(x0s, y0, p.N, counts);
      },
      bands);
}

// DrawPictureFast of a deep variant (frame/deep_rows.hpp): its rows from
// the counts the fast path found for the whole view, or, where it stands
// aside, the direct loop's own walk.
template <MapVariant V>
  requires DeepVariant<V>
void DrawDeepPicture(Machine& machine, const V& variant, const FrameParametersOf<BitsFormat>& p,
                     int threads = AllCores(), int bands = 1) {
  if (const std::optional<long> needed = BitsTheViewNeeds(p, DeepConstantOf(variant))) {
    machine.console.Flush();  // what the dialogue printed, before the note
    NoteMarginalBits(machine.program_name(), BitsPrecision(), *needed);
  }
  const DeepRows deep(V::kDeepRule, p, DeepConstantOf(variant));
  if (!deep.taken()) return DrawPictureFast(machine, variant, p, threads, bands);
  DrawPictureRows(
      machine, variant, p, threads,
      [&](Int16 I, int first, std::span<const BitsReal>, const BitsReal&, std::span<Int32> counts) {
        return deep.Row(I, first, counts);
      },
      bands);
}

// An exact view (frame/exact_rows.hpp): each row's counts proven by
// exact/, and where a row is left to the walk's pixel-by-pixel way, each
// pixel's there; never the variant's own loop, whose exact numbers would
// double in size every iteration.
template <MapVariant V>
  requires ExactVariant<V>
void DrawExactPicture(Machine& machine, const V& variant, const FrameParametersOf<ExactFormat>& p,
                      int threads = AllCores(), int bands = 1) {
  const ExactRows exact(V::kDeepRule, p, ExactConstantOf(variant));
  DrawPictureRowsBy<V>(
      machine, p, threads, [&](const ExactReal& x0, const ExactReal& y0) { return exact.Point(x0, y0); },
      [&](Int16 I, int first, std::span<const ExactReal>, const ExactReal&, std::span<Int32> counts) {
        return exact.Row(I, first, counts);
      },
      bands);
}

// The frame's steps, once, in order, for a kind of picture program: the
// image programs below, the height programs (heightdata/height_data.hpp).
// A kind gives
//   Picture                       what its dialogue asks, with .frame
//   Ask(console, variant)         the prompts after the title
//   BeforeBackdrop(machine, variant, picture)
//   Draw(machine, variant, picture)   the pixels and whatever the kind keeps
//   NextView(machine, variant, picture)   after the picture's files: waits
//                                 for the key (false) or sets up another view
//   AfterKey(machine)             once the key that ends the picture is in
//   Help(name, family, own, about)    its --help page
//   kTakesScreen                  whether it draws on a screen of any size
template <class Kind, class V>
void RunPictureFrame(Machine& machine, V& variant) {
  machine.SetGraphicsMode();
  machine.ClearScreen();
  machine.console.PrintText(V::kFamily.title);
  auto picture = Kind::Ask(machine.console, variant);
  Kind::BeforeBackdrop(machine, variant, picture);
  do {
    const auto& p = picture.frame;
    machine.screen.FillBox(0, 0, (p.WX - 1).value(), (p.WY - 1).value(), 15);
    Kind::Draw(machine, variant, picture);
    CompletePicture(machine);
  } while (Kind::NextView(machine, variant, picture));
  Kind::AfterKey(machine);
}

// The program: its command line, then the frame with a fresh variant.
template <class Kind, class V>
int RunPictureProgram(const char* name, const ProgramAbout& about, int argc,
                      const char* const* argv) {
  V shown;  // only its prompts, for the help
  const std::string help = Kind::Help(name, V::kFamily, shown.Parameters(), about);
  return RunProgram(ProgramInfo{name, help.c_str(), Kind::kTakesScreen}, argc, argv,
                    [](Machine& machine) {
                      V variant;
                      RunPictureFrame<Kind>(machine, variant);
                    });
}

// The --help page of an image program (frame_help.cpp): the frame's prompts
// with the family's labels and the program's own prompts in their place,
// then `window`, what the program does in its window.
std::string ImageProgramHelp(const char* name, const FamilyText& family,
                             std::span<const RealParameter> own, const ProgramAbout& about,
                             std::string_view window = {});

// The image programs: size, own parameters, ranges and N; the first
// precomputation and a cleared screen before the backdrop, the second after.
struct ImagePictures {
  template <class F>
  struct Picture {
    FrameParametersOf<F> frame;
  };
  template <MapVariant V>
  static Picture<typename V::Format> Ask(TextConsole& console, V& variant) {
    using F = typename V::Format;
    Picture<F> picture;
    AskPictureSize(console, picture.frame);
    AskOwnParameters<F>(console, variant.Parameters());
    AskRanges(console, V::kFamily, picture.frame);
    picture.frame.N = AskIterationLimit<F>(console);
    return picture;
  }
  template <MapVariant V, class P>
  static void BeforeBackdrop(Machine& machine, V& variant, const P&) {
    variant.FirstPrecomputation();
    machine.ClearScreen();
  }
  template <MapVariant V, class P>
  static void Draw(Machine& machine, V& variant, const P& picture) {
    variant.SecondPrecomputation();
    const int bands = machine.command_line.bands.value_or(1);
    if constexpr (ExactVariant<V>) {
      DrawExactPicture(machine, variant, picture.frame, AllCores(), bands);
    } else if constexpr (DeepVariant<V>) {
      DrawDeepPicture(machine, variant, picture.frame, AllCores(), bands);
    } else {
      DrawPictureFast(machine, variant, picture.frame, AllCores(), bands);
    }
  }
  // The key that ends the picture (the image programs explore further in
  // the window: explore/image_program.hpp).
  template <MapVariant V, class P>
  static bool NextView(Machine& machine, V&, P&) {
    machine.console.WaitForKey();
    return false;
  }
  static void AfterKey(Machine&) {}
  static std::string Help(const char* name, const FamilyText& family, std::span<const RealParameter> own,
                          const ProgramAbout& about) {
    return ImageProgramHelp(name, family, own, about);
  }
  static constexpr bool kTakesScreen = true;
};

}  // namespace fx
