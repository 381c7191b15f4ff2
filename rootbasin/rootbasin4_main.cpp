#include "explore/image_program.hpp"
#include "rootbasin/rootbasin.hpp"
#include "rootbasin/rootbasin_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Rootbasin4Of>("rootbasin4", fx::kRootbasin4About, argc, argv);
}
