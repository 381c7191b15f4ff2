#pragma once
// A whole file's bytes at once, as the picture tool and the tests read them.
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

namespace fx {

// The bytes of `file`, a regular file (platform/regular_file) of at most
// `longest` bytes; "" when it cannot be read, with the system's reason in
// *error when one is asked for ("File too large" for a longer one; "" there
// when the file was read).
std::string ReadWholeFile(const std::filesystem::path& file, std::string* error = nullptr,
                          size_t longest = std::numeric_limits<size_t>::max());

}  // namespace fx
