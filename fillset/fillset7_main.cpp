#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset7>("fillset7"); }
