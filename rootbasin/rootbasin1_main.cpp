#include "rootbasin/rootbasin.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Rootbasin1>("rootbasin1", argc, argv); }
