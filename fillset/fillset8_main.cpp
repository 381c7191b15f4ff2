#include "fillset/fillset.hpp"

int main() { return fx::RunImageProgram<fx::Fillset8>("fillset8"); }
