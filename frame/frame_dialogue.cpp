#include "frame/frame_dialogue.hpp"

#include <string>

namespace fx {

std::array<std::string, 4> RangePrompts(const FamilyText& family) {
  const std::string re = std::string(family.real_axis) + " の範囲　";
  const std::string im = std::string(family.imaginary_axis) + " の範囲　";
  return {re + "Xmin = ", re + "Xmax = ", im + "Ymin = ", im + "Ymax = "};
}

void PrintRowCounter(TextConsole& console, Int16 row, Int16 rows) {
  console.LocateCursorColumn1();
  console.PrintUsing("###/###", {row, rows});
}

void AskPictureSize(TextConsole& console, FrameParameters& p) {
  p.WX = console.InputInteger(kPromptWX);
  p.WY = console.InputInteger(kPromptWY);
}

void AskOwnParameters(TextConsole& console, std::span<const RealParameter> own) {
  for (const RealParameter& parameter : own) *parameter.value = console.InputReal(parameter.prompt);
}

void AskRanges(TextConsole& console, const FamilyText& family, FrameParameters& p) {
  const std::array<std::string, 4> prompts = RangePrompts(family);
  p.Xmin = console.InputReal(prompts[0]);
  p.Xmax = console.InputReal(prompts[1]);
  p.Ymin = console.InputReal(prompts[2]);
  p.Ymax = console.InputReal(prompts[3]);
}

Int16 AskIterationLimit(TextConsole& console) { return console.InputInteger(kPromptN); }

void CompletePicture(Machine& machine) {
  machine.console.PrintText(" - done.");
  machine.console.Beep();
  machine.SaveScreenFiles();
}

void FinishPicture(Machine& machine) {
  CompletePicture(machine);
  machine.console.WaitForKey();
}

}  // namespace fx
