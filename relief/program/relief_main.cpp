#include "computer/machine.hpp"
#include "relief/program/relief_help.hpp"
#include "relief/program/relief_run.hpp"

int main(int argc, char** argv) {
  const std::string help = fx::ReliefHelp();
  return fx::RunProgram({"relief", help.c_str()}, argc, argv, fx::RunRelief);
}
