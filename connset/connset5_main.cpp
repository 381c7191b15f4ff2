#include "connset/connset.hpp"

int main() { return fx::RunImageProgram<fx::Connset5>("connset5"); }
