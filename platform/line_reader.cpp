#include "platform/line_reader.hpp"

namespace fx {

LineRead ReadLine(std::FILE* file, size_t longest, std::string& line) {
  line.clear();
  for (;;) {
    const int c = std::getc(file);
    if (c == EOF) {
      if (std::ferror(file)) return LineRead::Error;
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    if (c == '\n') return LineRead::Line;
    if (line.size() == longest) {
      line.push_back(static_cast<char>(c));
      return LineRead::TooLong;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace fx
