#include "machine/plane_file.hpp"

#include "platform/atomic_file.hpp"

namespace fx {

std::string PlaneFileBytes(const GraphicsScreen& screen, const PlaneFileInfo& info) {
  const auto le16 = [](std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  std::string out;
  out.reserve(kPlaneFileSize);
  out.push_back(static_cast<char>(kPlaneFileMark));
  le16(out, info.segment);
  le16(out, 0);
  le16(out, kPlaneBytes);
  const std::span<const uint8_t> bytes = screen.plane(info.plane);
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return out;
}

void SavePlane(const std::string& name, const GraphicsScreen& screen, const PlaneFileInfo& info) {
  AtomicFile file(name);
  file.Write(PlaneFileBytes(screen, info));
  file.Commit();
}

void SaveAllPlanes(const GraphicsScreen& screen) {
  for (const PlaneFileInfo& info : kPlaneFiles) SavePlane(info.name, screen, info);
}

}  // namespace fx
