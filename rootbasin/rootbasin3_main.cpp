#include "rootbasin/rootbasin.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Rootbasin3>("rootbasin3", argc, argv); }
