#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset1>("fillset1"); }
