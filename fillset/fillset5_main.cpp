/*
 * Runs z⁶ + c in single format, with an escape test alone.
 */
#include "fillset/fillset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Fillset5>("fillset5", argc, argv); }
