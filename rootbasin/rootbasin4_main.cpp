#include "rootbasin/rootbasin.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Rootbasin4>("rootbasin4", argc, argv); }
