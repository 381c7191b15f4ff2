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
