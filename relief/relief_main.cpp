#include "common/machine.hpp"
#include "relief/relief_run.hpp"

int main() { return fx::RunProgram("relief", fx::RunRelief); }
