#include "heightdata/height_data.hpp"

int main() { return fx::RunHeightProgram<fx::Hgtfill>("hgtfill"); }
