/*
 * Runs the cubic map with two arrival points, in single format.
 */
#include "fillset/fillset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Fillset3>("fillset3", argc, argv); }
