/*
 * Runs c·z·(1 − z) until it leaves radius 3, format left open.
 */
#include "explore/image_program.hpp"
#include "fillset/fillset.hpp"
#include "fillset/fillset_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Fillset7Of>("fillset7", fx::kFillset7About, argc, argv);
}
