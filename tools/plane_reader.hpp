#pragma once
// Reading plane files back: the inverse of the writer in machine/plane_file,
// for the picture tool. A file is taken only if it is exactly what the
// writer makes for the plane it is read as.
#include <string>
#include <string_view>

#include "machine/graphics_screen.hpp"
#include "machine/plane_file.hpp"

namespace fx {

struct DecodedPlane {
  bool ok = false;
  std::string error;  // when not ok: what is malformed
  PlaneBytes bytes{};
};

// The plane bytes of `file`, read as the plane file of `expected`.
DecodedPlane DecodePlaneFile(std::string_view file, const PlaneFileInfo& expected);

}  // namespace fx
