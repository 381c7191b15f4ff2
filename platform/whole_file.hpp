#pragma once
// A whole file's bytes at once, as the picture tool and the tests read them.
#include <filesystem>
#include <string>

namespace fx {

// The bytes of `file`; "" when it cannot be read, with the system's reason
// in *error when one is asked for ("" there when the file was read).
std::string ReadWholeFile(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace fx
