#include "explore/image_program.hpp"
#include "rootbasin/rootbasin.hpp"
#include "rootbasin/rootbasin_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Rootbasin2Of>("rootbasin2", fx::kRootbasin2About, argc, argv);
}
