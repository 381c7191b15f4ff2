#include "connset/connset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Connset4>("connset4", argc, argv); }
