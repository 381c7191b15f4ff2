#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset10>("fillset10"); }
