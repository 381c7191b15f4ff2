#include "common/machine.hpp"
#include "relief/relief_run.hpp"

int main(int argc, char** argv) { return fx::RunProgram({"relief"}, argc, argv, fx::RunRelief); }
