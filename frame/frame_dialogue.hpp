#pragma once
// What every picture program says and asks: its title and axis labels, the
// size, range and limit prompts, its own real parameters, the row counter
// and the end of a picture.
#include <array>
#include <span>
#include <string>

#include "machine/arith.hpp"
#include "computer/machine.hpp"

namespace fx {

// A family's title and the labels of its two axes.
struct FamilyText {
  const char* title;
  const char* real_axis;
  const char* imaginary_axis;
};

// One of a variant's own prompts and the value it sets.
struct RealParameter {
  const char* prompt;
  Real* value;
};

// What the frame asks for every picture.
struct FrameParameters {
  Int16 WX, WY;
  Real Xmin, Xmax, Ymin, Ymax;
  Int16 N;
};

// The frame's own prompts.
inline constexpr const char* kPromptWX = "画面の表示範囲　WX = ";
inline constexpr const char* kPromptWY = "画面の表示範囲　WY = ";
inline constexpr const char* kPromptN = "計算の打ち切り回数　N = ";
// "<label> の範囲　Xmin = ", then Xmax, Ymin and Ymax.
std::array<std::string, 4> RangePrompts(const FamilyText& family);

// The row counter "###/###" at column 1 of the current row.
void PrintRowCounter(TextConsole& console, Int16 row, Int16 rows);

// The size prompts, "画面の表示範囲　WX = " and "画面の表示範囲　WY = ".
void AskPictureSize(TextConsole& console, FrameParameters& p);

// A variant's own prompts, in its order.
void AskOwnParameters(TextConsole& console, std::span<const RealParameter> own);

// The four range prompts of a family, "<label> の範囲　Xmin = " and so on.
void AskRanges(TextConsole& console, const FamilyText& family, FrameParameters& p);

// The iteration limit, "計算の打ち切り回数　N = ".
Int16 AskIterationLimit(TextConsole& console);

// " - done.", the bell and the picture's files.
void CompletePicture(Machine& machine);

// CompletePicture, then the key that ends the run.
void FinishPicture(Machine& machine);

}  // namespace fx
