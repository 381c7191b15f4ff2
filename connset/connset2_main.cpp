#include "connset/connset.hpp"
#include "connset/connset_about.hpp"
#include "explore/image_program.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Connset2Of>("connset2", fx::kConnset2About, argc, argv);
}
