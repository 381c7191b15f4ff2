#include "connset/connset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Connset2>("connset2", argc, argv); }
