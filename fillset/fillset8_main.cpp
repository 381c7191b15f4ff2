/*
 * Runs z² + c in single format, also stopping near −1.
 */
#include "fillset/fillset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Fillset8>("fillset8", argc, argv); }
