/*
 * Runs the Blaschke map with its arrival test, format left open.
 */
#include "explore/image_program.hpp"
#include "fillset/fillset.hpp"
#include "fillset/fillset_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Fillset1Of>("fillset1", fx::kFillset1About, argc, argv);
}
