#include "connset/connset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Connset1>("connset1", argc, argv); }
