#include "rootbasin/rootbasin.hpp"

int main() { return fx::RunImageProgram<fx::Rootbasin1>("rootbasin1"); }
