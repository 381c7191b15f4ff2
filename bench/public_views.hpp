#pragma once
// The public deep-zoom locations of deep_views.txt beside this file, in its
// order: each a centre (real, imag) as decimals, a zoom Z (the view is 4/Z
// high) and the iteration limit N it was published with.
#include <cstdint>
#include <string>
#include <vector>

namespace fx {

struct PublicView {
  std::string name, re, im, zoom;
  std::int32_t N = 0;
};

// The views of the file; empty where it cannot be read.
std::vector<PublicView> PublicViews();

}  // namespace fx
