/*
 * Runs the cubic map with one arrival point, format left open.
 */
#include "explore/image_program.hpp"
#include "fillset/fillset.hpp"
#include "fillset/fillset_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Fillset4Of>("fillset4", fx::kFillset4About, argc, argv);
}
