#include "explore/image_program.hpp"
#include "rootbasin/rootbasin.hpp"
#include "rootbasin/rootbasin_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Rootbasin3Of>("rootbasin3", fx::kRootbasin3About, argc, argv);
}
