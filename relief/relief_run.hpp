#pragma once
// The renderer's main flow: the dialogue, then the phases in their fixed
// order, each announced by its numbered line and ended by a beep, the
// drawing in grey, the plane files and the closing key.
#include <string_view>

#include "common/machine.hpp"
#include "relief/relief_scene.hpp"

namespace fx {

// Colours 1 to 15 to the grey levels 1 to 15; colour 0 keeps its code.
void SetGreyPalette(GraphicsScreen& screen);

void RunRelief(Machine& machine);

}  // namespace fx
