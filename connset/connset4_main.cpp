#include "connset/connset.hpp"

int main() { return fx::RunImageProgram<fx::Connset4>("connset4"); }
