#include "fillset/fillset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Fillset9>("fillset9", argc, argv); }
