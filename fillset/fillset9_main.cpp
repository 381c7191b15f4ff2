#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset9>("fillset9"); }
