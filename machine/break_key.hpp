#pragma once
// The break key (Ctrl-C). The signal only raises a flag; the program stops
// at its next step, where CheckBreak finds the flag, so that it is never
// interrupted in the middle of writing a file.
namespace fx {

void InstallBreakKey();
bool BreakPressed();
// The word BreakPressed reads, for a loop that cannot afford a call at every
// point (the vector lanes): BreakPressed() is
// __atomic_load_n(BreakWord(), __ATOMIC_RELAXED) != 0.
const int* BreakWord();
// Raises the break error when the key has been pressed.
void CheckBreak();
// A descriptor that becomes readable when the key is pressed (-1 before
// InstallBreakKey): a wait for input polls it too, so that a press just
// before the wait begins still ends the wait.
int BreakWakeFd();
// Empties it, once the press it announced has been looked at.
void DrainBreakWake();
// For tests: forget a press.
void ClearBreak();
// The break key pressed elsewhere than at the terminal (the graphics window).
void PressBreak();

// What runs now stops as the break key stops it (the same word, the same
// checks), but for a picture given up for another, not for the break: the
// word holds 2, which a press of the break key overrides.
void PressGiveUp();
// After a stop: true where it was a give-up, which is then forgotten so
// that the next picture runs; false where the break key was pressed (or
// nothing was).
bool TakeGiveUp();

// CheckBreak for a loop whose steps are long (a row, not a pixel) or that
// waits: the step hook below gets its turn at every call.
void CheckBreakLongStep();

// Runs hook(context) once every `every` calls of CheckBreak, which every loop
// of the programs already makes; nullptr removes it. The live window's refresh
// rides on it. Only calls made on the thread that set the hook run it, so a
// worker thread that checks the key never runs it.
using StepHook = void (*)(void* context);
void SetStepHook(StepHook hook, void* context, int every);

}  // namespace fx
