/*
 * Runs c·sin z, stopped by |Im z| alone, format left open.
 */
#include "explore/image_program.hpp"
#include "fillset/fillset.hpp"
#include "fillset/fillset_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Fillset6Of>("fillset6", fx::kFillset6About, argc, argv);
}
