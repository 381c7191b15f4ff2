#include "connset/connset.hpp"

int main() { return fx::RunImageProgram<fx::Connset1>("connset1"); }
