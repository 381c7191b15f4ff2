#include "heightdata/height_about.hpp"
#include "heightdata/height_data.hpp"

int main(int argc, char** argv) {
  return fx::RunHeightProgram<fx::Hgtfill>("hgtfill", fx::kHgtfillAbout, argc, argv);
}
