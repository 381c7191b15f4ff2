#include "connset/connset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Connset3>("connset3", argc, argv); }
