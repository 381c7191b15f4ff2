/*
 * Runs z² + c in single format, counting the escaping iteration.
 */
#include "fillset/fillset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Fillset10>("fillset10", argc, argv); }
