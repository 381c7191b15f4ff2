#include "rootbasin/rootbasin.hpp"

int main(int argc, char** argv) { return fx::RunImageProgram<fx::Rootbasin2>("rootbasin2", argc, argv); }
