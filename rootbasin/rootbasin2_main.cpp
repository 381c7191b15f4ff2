#include "rootbasin/rootbasin.hpp"

int main() { return fx::RunImageProgram<fx::Rootbasin2>("rootbasin2"); }
