#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset5>("fillset5"); }
