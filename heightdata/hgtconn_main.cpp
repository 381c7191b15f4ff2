#include "heightdata/height_about.hpp"
#include "heightdata/height_data.hpp"

int main(int argc, char** argv) {
  return fx::RunHeightProgram<fx::Hgtconn>("hgtconn", fx::kHgtconnAbout, argc, argv);
}
