#include "relief/program/relief_help.hpp"

#include "frame/program_help.hpp"

namespace fx {

std::string ReliefHelp() {
  ProgramHelp help;
  help.about =
      "Draws a height map as a lit, shadowed relief in 15 grey levels.\n"
      "It reads the map (up to 101 × 101 points, as hgtconn and hgtfill write\n"
      "it), shows its bounding box and grid as previews, and draws the surface\n"
      "as a perspective view of triangles lit by a distant light: simply, one\n"
      "grey per triangle, or finely, one grey per pixel with cast shadows.\n"
      "A grid point of column j and row i lies at x = j, z = i, its height is y.\n"
      "Every prompt shows its default in brackets: Enter keeps it; an answer is\n"
      "read as the number it begins with (0 if none).\n";
  help.prompts = {
      {"ファイルネーム (map.dat) = ", "the height map to read"},
      {"LtX (-1.0) = ", "the direction toward the light, x"},
      {"LtY ( 1.5) = ", "y (up)"},
      {"LtZ ( 1.5) = ", "z"},
      {"Xfrom (150) = ", "the eye, x"},
      {"Yfrom (175) = ", "the eye, y"},
      {"Zfrom (250) = ", "the eye, z"},
      {"Xat ( 70) = ", "the point looked at, x"},
      {"Yat ( 60) = ", "y"},
      {"Zat (100) = ", "z"},
      {"Hp (4.0) = ", "the size of the picture on the screen"},
      {"（簡易…-1, 精細…0） Simple (-1) = ", "-1 draws simply, 0 finely"},
  };
  help.reads = "map.dat, or the file named at the first prompt";
  help.leaves = ScreenFilesLeft("relief");
  return FormatHelp(help);
}

}  // namespace fx
