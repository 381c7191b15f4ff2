#include "connset/connset.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Connset5>("connset5", argc, argv); }
