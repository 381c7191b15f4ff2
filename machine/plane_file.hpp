#pragma once
// The plane files: one bit plane of the graphics screen each, a 7-byte
// header and the 32000 plane bytes, as the machine's memory save writes them.
#include <array>
#include <cstdint>
#include <string>

#include "machine/graphics_screen.hpp"

namespace fx {

#pragma pack(push, 1)
struct PlaneFileHeader {
  uint8_t mark;       // 0xFD
  uint16_t segment;   // where the plane lies in the machine's memory
  uint16_t offset;    // first byte saved: 0
  uint16_t length;    // bytes saved: 32000
};
#pragma pack(pop)
static_assert(sizeof(PlaneFileHeader) == 7, "the header is seven packed bytes");

inline constexpr uint8_t kPlaneFileMark = 0xFD;
inline constexpr int kPlaneFileSize = sizeof(PlaneFileHeader) + kPlaneBytes;  // 32007

struct PlaneFileInfo {
  const char* name;
  Plane plane;
  uint16_t segment;
};

// In the order in which they are written.
inline constexpr std::array<PlaneFileInfo, 4> kPlaneFiles = {{
    {"b.", Plane::Blue, 0xA800},
    {"r.", Plane::Red, 0xB000},
    {"g.", Plane::Green, 0xB800},
    {"e.", Plane::Intensity, 0xE000},
}};

// The whole file's bytes for one plane (header little-endian).
std::string PlaneFileBytes(const GraphicsScreen& screen, const PlaneFileInfo& info);

// Writes one plane file; a file error ends the run, leaving an earlier file
// of that name as it was.
void SavePlane(const std::string& name, const GraphicsScreen& screen, const PlaneFileInfo& info);

// The four files "b.", "r.", "g.", "e." in the current directory, in order.
void SaveAllPlanes(const GraphicsScreen& screen);

}  // namespace fx
