#include "common/frame_dialogue.hpp"

#include <string>

namespace fx {

void PrintRowCounter(TextConsole& console, Int16 row, Int16 rows) {
  console.LocateCursorColumn1();
  console.PrintUsing("###/###", {row, rows});
}

void AskPictureSize(TextConsole& console, FrameParameters& p) {
  p.WX = console.InputInteger("画面の表示範囲　WX = ");
  p.WY = console.InputInteger("画面の表示範囲　WY = ");
}

void AskOwnParameters(TextConsole& console, std::span<const RealParameter> own) {
  for (const RealParameter& parameter : own) *parameter.value = console.InputReal(parameter.prompt);
}

void AskRanges(TextConsole& console, const FamilyText& family, FrameParameters& p) {
  const std::string re = std::string(family.real_axis) + " の範囲　";
  const std::string im = std::string(family.imaginary_axis) + " の範囲　";
  p.Xmin = console.InputReal(re + "Xmin = ");
  p.Xmax = console.InputReal(re + "Xmax = ");
  p.Ymin = console.InputReal(im + "Ymin = ");
  p.Ymax = console.InputReal(im + "Ymax = ");
}

Int16 AskIterationLimit(TextConsole& console) {
  return console.InputInteger("計算の打ち切り回数　N = ");
}

void FinishPicture(Machine& machine) {
  machine.console.PrintText(" - done.");
  machine.console.Beep();
  machine.SaveScreenFiles();
  machine.console.WaitForKey();
}

}  // namespace fx
