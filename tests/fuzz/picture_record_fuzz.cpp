// The picture-record reader of replay on any bytes: it takes a record only
// when it is complete and within bounds, and a record it takes is written
// back by the picture writer and read again unchanged; otherwise it says why
// in one line of printable ASCII of modest length.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "machine/graphics_screen.hpp"
#include "host/picture_text.hpp"
#include "host/png_file.hpp"
#include "tools/picture_record.hpp"

namespace {

fx::PictureRecord Read(const std::string& bytes) {
  std::istringstream in(bytes);
  return fx::ReadPictureRecord(in);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fx::PictureRecord r = Read(std::string(reinterpret_cast<const char*>(data), size));
  if (!r.ok) {
    if (r.error.empty() || r.error.size() > 200) std::abort();
    for (char c : r.error) {
      if (c < 0x20 || c > 0x7E) std::abort();
    }
    return 0;
  }
  if (r.program.empty() || r.program.size() > fx::kLongestProgramText) std::abort();
  if (r.answers.size() > fx::kLongestAnswersText) std::abort();
  if (!r.answers.empty() && r.answers.back() != '\n') std::abort();
  if (r.program.find('\0') != std::string::npos || r.answers.find('\0') != std::string::npos) {
    std::abort();
  }
  if (r.screen && (r.screen->width < 1 || r.screen->width > 16384 || r.screen->height < 1 ||
                   r.screen->height > 16384)) {
    std::abort();
  }
  const std::string again = fx::PngFileBytes(
      fx::GraphicsScreen(4, 4), fx::PictureText(r.program, r.screen, Lines(r.answers)));
  const fx::PictureRecord back = Read(again);
  if (!back.ok || back.program != r.program || back.screen != r.screen || back.answers != r.answers) {
    std::abort();
  }
  return 0;
}
