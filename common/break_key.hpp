#pragma once
// The break key (Ctrl-C). The signal only raises a flag; the program stops
// at its next step, where CheckBreak finds the flag, so that it is never
// interrupted in the middle of writing a file.
namespace fx {

void InstallBreakKey();
bool BreakPressed();
// Raises the break error when the key has been pressed.
void CheckBreak();
// For tests: forget a press.
void ClearBreak();

}  // namespace fx
