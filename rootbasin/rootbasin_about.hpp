#pragma once
// What each Newton's-method program says about itself in its --help.
#include "frame/program_help.hpp"

namespace fx {

inline constexpr ProgramAbout kRootbasin1About{
    "Draws the basins of Newton's method for z⁴ − 1.\n"
    "Every pixel is a starting point z0; the colour says which of the roots\n"
    "1, −1, i, −i the method reached, and whether in an odd or even iteration.\n"};

inline constexpr ProgramAbout kRootbasin2About{
    "Draws the basins of Newton's method for z³ − 1.\n"
    "Every pixel is a starting point z0; the colour says which of the three\n"
    "roots the method reached, and its iteration of arrival modulo 4.\n"};

inline constexpr ProgramAbout kRootbasin3About{
    "Draws Newton's method for 2z³ − z − 1 by the time it takes to settle.\n"
    "Every pixel is a starting point z0; the colour is the iteration in which\n"
    "the step became shorter than 10⁻³.\n"};

inline constexpr ProgramAbout kRootbasin4About{
    "Draws the basin of the root 1 of Newton's method for z³ − 1.\n"
    "Every pixel is a starting point z0; the points from which the method\n"
    "reaches 1 get colour 7, the others colour 0.\n"};

}  // namespace fx
