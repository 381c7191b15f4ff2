/*
 * Runs A·e^(B·z), stopped before Exp and Sin get too large arguments.
 */
#include "explore/image_program.hpp"
#include "fillset/fillset.hpp"
#include "fillset/fillset_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Fillset9Of>("fillset9", fx::kFillset9About, argc, argv);
}
