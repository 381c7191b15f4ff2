#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset6>("fillset6"); }
