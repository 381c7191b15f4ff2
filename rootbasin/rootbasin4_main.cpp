#include "rootbasin/rootbasin.hpp"

int main() { return fx::RunImageProgram<fx::Rootbasin4>("rootbasin4"); }
