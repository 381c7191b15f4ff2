#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset11>("fillset11"); }
