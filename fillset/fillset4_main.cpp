#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset4>("fillset4"); }
