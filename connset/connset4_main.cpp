#include "connset/connset.hpp"
#include "connset/connset_about.hpp"
#include "explore/image_program.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Connset4Of>("connset4", fx::kConnset4About, argc, argv);
}
