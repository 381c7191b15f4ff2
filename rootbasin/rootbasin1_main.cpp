#include "explore/image_program.hpp"
#include "rootbasin/rootbasin.hpp"
#include "rootbasin/rootbasin_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Rootbasin1Of>("rootbasin1", fx::kRootbasin1About, argc, argv);
}
