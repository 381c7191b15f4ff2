#include "bench/public_views.hpp"

#include <fstream>

namespace fx {

// The blocks of deep_views.txt: [name], then real, imag, zoom and N.
std::vector<PublicView> PublicViews() {
  std::ifstream in(std::string(FX_SOURCE_DIR) + "/bench/deep_views.txt");
  std::vector<PublicView> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      out.push_back({});
      out.back().name = line.substr(1, line.find(']') - 1);
      continue;
    }
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos || out.empty()) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
    PublicView& v = out.back();
    if (key == "real") v.re = value;
    if (key == "imag") v.im = value;
    if (key == "zoom") v.zoom = value;
    if (key == "N") v.N = std::stoi(value);
  }
  return out;
}

}  // namespace fx
