/*
 * Runs the Blaschke map in single format, with arrival and escape.
 */
#include "fillset/fillset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Fillset2>("fillset2", argc, argv); }
