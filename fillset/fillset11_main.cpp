/*
 * Runs two-coloured z² + c, handing over the template with its format open.
 */
#include "explore/image_program.hpp"
#include "fillset/fillset.hpp"
#include "fillset/fillset_about.hpp"

int main(int argc, char** argv) {
  return fx::RunImageProgram<fx::Fillset11Of>("fillset11", fx::kFillset11About, argc, argv);
}
