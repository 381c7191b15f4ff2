#include "connset/connset.hpp"

int main() { return fx::RunImageProgram<fx::Connset3>("connset3"); }
