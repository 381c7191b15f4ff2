#pragma once
// The renderer's main flow: the dialogue, then the phases in their fixed
// order, each announced by its numbered line and ended by a beep, the
// drawing in grey, the plane files and the closing key.
#include <string_view>

#include "computer/machine.hpp"
#include "relief/scene/relief_scene.hpp"

namespace fx {

// Colours 1 to 15 to the grey levels 1 to 15; colour 0 keeps its code.
void SetGreyPalette(GraphicsScreen& screen);

// The drawing runs on `threads` cores; with 1, the literal way, one
// triangle after another on this thread.
void RunRelief(Machine& machine, int threads);
// On every core.
void RunRelief(Machine& machine);

}  // namespace fx
