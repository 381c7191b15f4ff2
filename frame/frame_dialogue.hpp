#pragma once
// What every picture program says and asks: its title and axis labels, the
// size, range and limit prompts, its own real parameters, the row counter
// and the end of a picture.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "computer/machine.hpp"
#include "formats/number_format.hpp"

namespace fx {

// A family's title and the labels of its two axes.
struct FamilyText {
  const char* title;
  const char* real_axis;
  const char* imaginary_axis;
};

// One of a variant's own prompts and the value it sets, of format F
// (formats/number_format.hpp); RealParameter in the machine's.
template <class F>
struct RealParameterOf {
  const char* prompt;
  typename F::Real* value;
};
using RealParameter = RealParameterOf<SingleFormat>;

// What the frame asks for every picture, the reals and N in format F (WX and
// WY are always the machine's); FrameParameters in the machine's format.
template <class F>
struct FrameParametersOf {
  Int16 WX, WY;
  typename F::Real Xmin, Xmax, Ymin, Ymax;
  typename F::Int N;
};
using FrameParameters = FrameParametersOf<SingleFormat>;

// The frame's own prompts.
inline constexpr const char* kPromptWX = "画面の表示範囲　WX = ";
inline constexpr const char* kPromptWY = "画面の表示範囲　WY = ";
inline constexpr const char* kPromptN = "計算の打ち切り回数　N = ";
// "<label> の範囲　Xmin = ", then Xmax, Ymin and Ymax.
std::array<std::string, 4> RangePrompts(const FamilyText& family);

// The row counter "###/###" at column 1 of the current row.
void PrintRowCounter(TextConsole& console, Int16 row, Int16 rows);

// The size prompts, "画面の表示範囲　WX = " and "画面の表示範囲　WY = ".
template <class F>
void AskPictureSize(TextConsole& console, FrameParametersOf<F>& p) {
  p.WX = console.InputInteger(kPromptWX);
  p.WY = console.InputInteger(kPromptWY);
}

// A real answer read into format F: asked again where F takes no value of it.
template <class F>
typename F::Real InputRealIn(TextConsole& console, std::string_view prompt) {
  return console.InputParsed(prompt, &F::Parse);
}

// A variant's own prompts, in its order.
template <class F>
void AskOwnParameters(TextConsole& console, std::span<const RealParameterOf<F>> own) {
  for (const RealParameterOf<F>& parameter : own) *parameter.value = InputRealIn<F>(console, parameter.prompt);
}

// The four range prompts of a family, "<label> の範囲　Xmin = " and so on.
template <class F>
void AskRanges(TextConsole& console, const FamilyText& family, FrameParametersOf<F>& p) {
  const std::array<std::string, 4> prompts = RangePrompts(family);
  p.Xmin = InputRealIn<F>(console, prompts[0]);
  p.Xmax = InputRealIn<F>(console, prompts[1]);
  p.Ymin = InputRealIn<F>(console, prompts[2]);
  p.Ymax = InputRealIn<F>(console, prompts[3]);
}

// The iteration limit, "計算の打ち切り回数　N = ", a whole number of F.
template <class F>
typename F::Int AskIterationLimit(TextConsole& console) {
  return console.InputParsed(kPromptN, &F::ParseInt);
}

// " - done.", the bell and the picture's files.
void CompletePicture(Machine& machine);

// CompletePicture, then the key that ends the run.
void FinishPicture(Machine& machine);

}  // namespace fx
