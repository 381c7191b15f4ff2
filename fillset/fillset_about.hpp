/*
 * Holds constant help records, one per program, which the small main functions pass on to
 * RunImageProgram. Each record pairs a description, whose lines all end in a newline, with a list
 * of parameter texts. The list follows the order A, B and, for the cubic maps, P, so a reordered
 * or dropped entry would describe the wrong number to the user.
 */
#pragma once
// What each Julia-set program says about itself in its --help.
#include "frame/program_help.hpp"

namespace fx {

// Shared by the records whose A and B form one complex constant; rewording either text changes the
// help of ten programs at once.
inline constexpr const char* kReC = "the real part of the constant c";
inline constexpr const char* kImC = "the imaginary part of c";

inline constexpr ProgramAbout kFillset1About{
    "Draws a Julia set of the rational map z·(z + c)/(1 + c̄·z) by arrival time.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit came within 10⁻³ of 0.857 − 0.515·i (colour 0 if it never did).\n",
    {kReC, kImC}};

inline constexpr ProgramAbout kFillset2About{
    "Draws a Julia set of the rational map z·(z + c)/(1 + c̄·z): arrival or escape.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit came within 10⁻⁵ of 0 or left the disc of radius √10.\n",
    {kReC, kImC}};

// "Near" is a distance below 10⁻³ here and in the next record. This map has a third parameter, so
// its list needs a third text.
inline constexpr ProgramAbout kFillset3About{
    "Draws a Julia set of z³ − 3·P·z + c with two points of arrival.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit left the disc of radius 3 or came near 0.163 ± 0.529·i.\n",
    {kReC, kImC, "the coefficient P"}};

inline constexpr ProgramAbout kFillset4About{
    "Draws a Julia set of z³ − 3·P·z + c with one point of arrival.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit left the disc of radius 3 or came near 0.159 + 0.55·i.\n",
    {kReC, kImC, "the coefficient P"}};

inline constexpr ProgramAbout kFillset5About{
    "Draws the Julia set of z⁶ + c.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit left the disc of radius 3 (colour 0 for the points that stay).\n",
    {kReC, kImC}};

// For a sense of scale, e^70 is about 2.5·10³⁰, still inside the single-precision range that ends
// near 3.4·10³⁸.
inline constexpr ProgramAbout kFillset6About{
    "Draws the Julia set of c·sin z.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "imaginary part of the orbit grew beyond 70 in size.\n",
    {kReC, kImC}};

inline constexpr ProgramAbout kFillset7About{
    "Draws the Julia set of c·z·(1 − z), the logistic map.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit left the disc of radius 3.\n",
    {kReC, kImC}};

inline constexpr ProgramAbout kFillset8About{
    "Draws the Julia set of z² + c by escape, or by arrival at −1.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit left the disc of radius 3 or came within 10⁻⁵ of −1.\n",
    {kReC, kImC}};

// A and B are separate real coefficients here, so the shared texts about c would be wrong.
inline constexpr ProgramAbout kFillset9About{
    "Draws the Julia set of A·e^(B·z), A and B real.\n"
    "Every pixel is a start point z; the colour is the iteration in which\n"
    "B·Re z grew beyond 70 or |B·Im z| beyond 10⁹.\n",
    {"the real coefficient A", "the real coefficient B in the exponent"}};

inline constexpr ProgramAbout kFillset10About{
    "Draws the Julia set of z² + c.\n"
    "Every pixel is a start point z; the colour is the iteration in which the\n"
    "orbit left the disc of radius 3 (colour 0 for the points that stay).\n",
    {kReC, kImC}};

// The number 7 is a fixed colour and not an iteration; the test program expects the same value for
// a point that escapes at once.
inline constexpr ProgramAbout kFillset11About{
    "Draws the Julia set of z² + c in two colours.\n"
    "Every pixel is a start point z; the points whose orbit leaves the disc of\n"
    "radius 3 get colour 7, the others colour 0.\n",
    {kReC, kImC}};

}  // namespace fx
