#include "platform/whole_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.hpp"

namespace fx {

std::string ReadWholeFile(const std::filesystem::path& file, std::string* error, size_t longest) {
  std::string bytes;
  if (error != nullptr) error->clear();
  OpenedFile opened;
  std::FILE* f = OpenRegularFileStream(file.string(), opened);
  if (f == nullptr) {
    if (error != nullptr) *error = opened.reason();
    return "";
  }
  char chunk[1 << 15];
  size_t n;
  while (bytes.size() <= longest && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  const int failed = std::ferror(f) ? errno : bytes.size() > longest ? EFBIG : 0;
  std::fclose(f);
  if (failed != 0) {
    if (error != nullptr) *error = std::strerror(failed);
    return "";
  }
  return bytes;
}

}  // namespace fx
