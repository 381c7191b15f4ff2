/*
 * Checks a plane file's size, then its header field by field, and copies out the plane only when
 * all of them fit the expected plane. The size comes first because the header reads and the final
 * copy rely on it to stay within `file`. The first mismatch ends the check through Refuse, whose
 * result has ok false and its plane bytes zero.
 */
#include "tools/plane_reader.hpp"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace fx {
namespace {

// Low byte first: 00 A8 gives A800h. The casts keep bytes above 7Fh from turning negative and
// filling the high bits.
uint16_t Word(std::string_view file, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8);
}

const char* PlaneName(Plane p) {
  switch (p) {
    case Plane::Blue: return "blue";
    case Plane::Red: return "red";
    case Plane::Green: return "green";
    case Plane::Intensity: return "intensity";
  }
  return "?";
}

std::string Hex(unsigned v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, v);
  return text;
}

DecodedPlane Refuse(std::string error) {
  DecodedPlane d;
  d.error = "not a plane file: " + std::move(error);
  return d;
}

}  // namespace

DecodedPlane DecodePlaneFile(std::string_view file, const PlaneFileInfo& expected) {
  if (file.size() != static_cast<size_t>(kPlaneFileSize)) {
    return Refuse(std::to_string(file.size()) + " bytes long, not " + std::to_string(kPlaneFileSize));
  }
  const uint8_t mark = static_cast<uint8_t>(file[offsetof(PlaneFileHeader, mark)]);
  if (mark != kPlaneFileMark) return Refuse("first byte " + Hex(mark, 2) + ", not " + Hex(kPlaneFileMark, 2));
  const uint16_t segment = Word(file, offsetof(PlaneFileHeader, segment));
  if (segment != expected.segment) {
    // Looks the segment up among all planes, so that files given in the wrong order are named for
    // what they are.
    std::string whose = "no plane's";
    for (const PlaneFileInfo& info : kPlaneFiles) {
      if (info.segment == segment) whose = std::string("the ") + PlaneName(info.plane) + " plane's";
    }
    return Refuse("segment " + Hex(segment, 4) + " is " + whose + ", not the " +
                  PlaneName(expected.plane) + " plane's " + Hex(expected.segment, 4));
  }
  if (const uint16_t offset = Word(file, offsetof(PlaneFileHeader, offset)); offset != 0) {
    return Refuse("start offset " + Hex(offset, 4) + ", not 0");
  }
  if (const uint16_t length = Word(file, offsetof(PlaneFileHeader, length)); length != kPlaneBytes) {
    return Refuse("byte count " + std::to_string(length) + ", not " + std::to_string(kPlaneBytes));
  }
  DecodedPlane d;
  d.ok = true;
  // The header is 7 bytes, so the 32000 plane bytes end exactly at the checked size of 32007.
  std::memcpy(d.bytes.data(), file.data() + sizeof(PlaneFileHeader), kPlaneBytes);
  return d;
}

}  // namespace fx
