// The plane-file reader of planes2png on any bytes: it takes a file only when
// it is exactly what the writer makes for the plane asked for, gives back its
// plane bytes unchanged, and otherwise says why; a picture made of the planes
// it took is a PNG.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "machine/plane_file.hpp"
#include "host/png_file.hpp"
#include "tools/plane_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  static fx::DecodedPlane planes[fx::kPlaneCount];
  int taken = 0;
  for (int p = 0; p < fx::kPlaneCount; ++p) {
    const fx::PlaneFileInfo& info = fx::kPlaneFiles[p];
    fx::DecodedPlane& d = planes[p];
    d = fx::DecodePlaneFile(file, info);
    if (!d.ok) {
      if (d.error.rfind("not a plane file: ", 0) != 0) std::abort();
      continue;
    }
    ++taken;
    if (size != static_cast<size_t>(fx::kPlaneFileSize) || data[0] != fx::kPlaneFileMark ||
        (data[1] | data[2] << 8) != info.segment || data[3] != 0 || data[4] != 0 ||
        (data[5] | data[6] << 8) != fx::kPlaneBytes ||
        std::memcmp(d.bytes.data(), data + 7, fx::kPlaneBytes) != 0) {
      std::abort();
    }
  }
  // A file's segment names one plane: it can be taken as that one only.
  if (taken > 1) std::abort();
  if (taken == 1) {
    const fx::PlaneBytes* bytes = nullptr;
    for (const fx::DecodedPlane& d : planes) {
      if (d.ok) bytes = &d.bytes;
    }
    const fx::PlaneSet set{bytes, bytes, bytes, bytes};
    const std::string png = fx::PngFileBytes(set, fx::kStandardPalette);
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) std::abort();
  }
  return 0;
}
