#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset2>("fillset2"); }
