#pragma once
// What the renderer shows between its phases: each phase's numbered line,
// its end (a blank line and a beep), and the screen cleared in grey before
// the drawing.
#include <string_view>

#include "computer/machine.hpp"
#include "relief/program/relief_run.hpp"
#include "relief/scene/relief_scene.hpp"

namespace fx {

// A phase line shows PhaseCount in the picture's field.
inline void AnnouncePhase(TextConsole& console, std::string_view picture, const ReliefScene& s) {
  console.PrintUsing(picture, {s.PhaseCount});
  console.PrintText("");
}

inline void EndPhase(TextConsole& console) {
  console.PrintText("");
  console.Beep();
}

// The screen cleared and turned grey, and the drawing's phase line.
inline void AnnounceDrawing(Machine& machine, const ReliefScene& s) {
  machine.screen.FillBox(0, 0, 639, 399, 0);
  SetGreyPalette(machine.screen);
  machine.console.PrintUsing("#/# DisplayMap", {s.PhaseCount, s.PhaseCount});
  machine.console.PrintText("");
}

}  // namespace fx
