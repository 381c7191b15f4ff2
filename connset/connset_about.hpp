#pragma once
// What each Mandelbrot-type program says about itself in its --help.
#include "frame/program_help.hpp"

namespace fx {

inline constexpr ProgramAbout kConnset1About{
    "Draws the parameter set of z⁶ + c, the sixth-power Mandelbrot set.\n"
    "Every pixel is a parameter c; the orbit of 0 runs until |z| > 2, and the\n"
    "colour is the iteration of escape (colour 0 for the points that stay).\n"};

inline constexpr ProgramAbout kConnset2About{
    "Draws the Mandelbrot set of z² + c, its inside shaded by closest approach.\n"
    "Every pixel is a parameter c; the orbit of c runs until |z| > 2. An\n"
    "escaping point is coloured by its iteration of escape, a point that stays\n"
    "by 200 times the smallest |z|² its orbit came to.\n"};

inline constexpr ProgramAbout kConnset3About{
    "Draws the parameter set of c·z·(1 − z), the logistic map.\n"
    "Every pixel is a parameter c; the orbit of the critical point 1/2 runs\n"
    "until |z| > 2, and the colour is the iteration of escape.\n"};

inline constexpr ProgramAbout kConnset4About{
    "Draws the Mandelbrot set of z² + c, its inside by the iteration of closest approach.\n"
    "Every pixel is a parameter c; the orbit of c runs until |z| > 2. An\n"
    "escaping point is coloured by its iteration of escape, a point that stays\n"
    "by the iteration in which its orbit came closest to 0.\n"};

inline constexpr ProgramAbout kConnset5About{
    "Draws the Mandelbrot set of z² + c.\n"
    "Every pixel is a parameter c; the orbit of 0 runs until |z| > 2, and the\n"
    "colour is the iteration of escape (colour 0 for the points that stay).\n"};

}  // namespace fx
