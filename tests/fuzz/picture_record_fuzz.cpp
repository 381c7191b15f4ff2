// The picture-record reader of replay on any bytes: it takes a record only
// when it is complete and within bounds, and the answers of a record it
// takes, written back by the picture writer, are read again as the same
// answers; otherwise it says why in one line of printable ASCII of modest
// length.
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

// The answers a program reads from the text: its lines, each without one
// CR at its end (a line "8\r" and a line "8" give the same answer).
std::vector<std::string> Answers(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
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
      fx::GraphicsScreen(4, 4), fx::PictureText(r.program, r.screen, Answers(r.answers)));
  const fx::PictureRecord back = Read(again);
  if (!back.ok || back.program != r.program || back.screen != r.screen ||
      Answers(back.answers) != Answers(r.answers)) {
    std::abort();
  }
  return 0;
}
