#pragma once
// The first phase: the height map from the file named in the scene.
#include "machine/text_console.hpp"
#include "relief/scene/relief_scene.hpp"

namespace fx {

// Reads NX, NY and the heights row by row into H, keeps the largest height
// (never below 0) in Hmax, and shows the row counter and " - done.".
void ReadData(ReliefScene& s, TextConsole& console);

}  // namespace fx
