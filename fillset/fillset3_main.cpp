#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset3>("fillset3"); }
