#include "fillset/fillset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Fillset4>("fillset4", argc, argv); }
