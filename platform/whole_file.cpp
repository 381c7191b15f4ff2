#include "platform/whole_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fx {

std::string ReadWholeFile(const std::filesystem::path& file, std::string* error) {
  std::string bytes;
  if (error != nullptr) error->clear();
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    if (error != nullptr) *error = std::strerror(errno);
    return "";
  }
  char chunk[1 << 15];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  const int failed = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (failed != 0) {
    if (error != nullptr) *error = std::strerror(failed);
    return "";
  }
  return bytes;
}

}  // namespace fx
