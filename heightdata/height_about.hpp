#pragma once
// What each height-data program says about itself in its --help.
#include "frame/program_help.hpp"

namespace fx {

inline constexpr ProgramAbout kHgtconnAbout{
    "Draws the Mandelbrot set of z² + c and writes its height map to map.dat.\n"
    "Every point of the grid is a parameter c; beside its colour (the iteration\n"
    "of escape) it gets a smooth height from how fast its orbit escapes, scaled\n"
    "so that the points that stay lie at Height. relief draws the map.\n"};

inline constexpr ProgramAbout kHgtfillAbout{
    "Draws a Julia set of z² + c and writes its height map to map.dat.\n"
    "Every point of the grid is a start point z; beside its colour (the\n"
    "iteration of escape) it gets a smooth height from how fast its orbit\n"
    "escapes, scaled so that the points that stay lie at Height. relief draws\n"
    "the map.\n",
    {"the real part of the constant c", "the imaginary part of c"}};

}  // namespace fx
