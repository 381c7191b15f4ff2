#include "connset/connset.hpp"

int main() { return fx::RunImageProgram<fx::Connset2>("connset2"); }
