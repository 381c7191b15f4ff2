// The relief program with every phase the literal way, one step after
// another on one thread: the whole run that bench/relief_bench times the
// program against.
#include "computer/machine.hpp"
#include "relief/program/relief_help.hpp"
#include "relief/program/relief_run.hpp"

int main(int argc, char** argv) {
  const std::string help = fx::ReliefHelp();
  return fx::RunProgram({"relief", help.c_str()}, argc, argv,
                        [](fx::Machine& machine) { fx::RunRelief(machine, 1); });
}
