#include "rootbasin/rootbasin.hpp"

int main() { return fx::RunImageProgram<fx::Rootbasin3>("rootbasin3"); }
