// The height-map reader on any file: it gives numbers the machine can hold,
// or stops with a file error whose message is one line of printable ASCII
// and modest length; it never reads past its file or takes its time.
//
// The input is served as a file through a memory file descriptor, so each run
// opens a fresh file by name, as the renderer does.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/platform_error.hpp"
#include "heightdata/height_map_file.hpp"

namespace {

int MemoryFile() {
  static const int fd = memfd_create("map.dat", 0);
  if (fd < 0) std::abort();
  return fd;
}

void CheckMessage(const fx::PlatformError& e) {
  if (e.kind() != fx::ErrorKind::FileError) std::abort();
  const std::string message = e.what();
  if (message.empty() || message.size() > 200) std::abort();
  for (char c : message) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = MemoryFile();
  if (ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  try {
    fx::HeightMapReader file(name);
    const int nx = file.ReadInteger().value();
    const int ny = file.ReadInteger().value();
    if (nx < -32768 || nx > 32767 || ny < -32768 || ny > 32767) std::abort();
    // The renderer's grid: at most 101 x 101 heights are read.
    const int cells = (nx > 0 && ny > 0) ? std::min(nx, 101) * std::min(ny, 101) : 0;
    for (int k = 0; k < cells; ++k) {
      if (!std::isfinite(file.ReadReal().value())) std::abort();
    }
  } catch (const fx::PlatformError& e) {
    CheckMessage(e);
  }
  return 0;
}
