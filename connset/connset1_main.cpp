#include "connset/connset.hpp"
#include "connset/connset_about.hpp"
#include "explore/image_program.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Connset1Of>("connset1", fx::kConnset1About, argc, argv);
}
