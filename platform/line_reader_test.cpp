#include "platform/line_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fx {
namespace {

struct Read {
  LineRead how;
  std::string line;
  friend bool operator==(const Read&, const Read&) = default;
};

void PrintTo(const Read& r, std::ostream* out) { *out << static_cast<int>(r.how) << " \"" << r.line << "\""; }

// Every line of `text` read with the bound `longest`, up to the end or the
// first line too long.
std::vector<Read> ReadAll(const std::string& text, size_t longest) {
  std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  std::vector<Read> reads;
  std::string line;
  for (;;) {
    const LineRead how = ReadLine(file, longest, line);
    reads.push_back({how, line});
    if (how != LineRead::Line) break;
  }
  std::fclose(file);
  return reads;
}

TEST(ReadLine, StopsAtTheBound) {
  using L = LineRead;
  EXPECT_EQ(ReadAll("", 4), (std::vector<Read>{{L::End, ""}}));
  EXPECT_EQ(ReadAll("ab\n\ncd", 4), (std::vector<Read>{{L::Line, "ab"}, {L::Line, ""}, {L::Line, "cd"}, {L::End, ""}}));
  EXPECT_EQ(ReadAll("abcd\r\n", 5), (std::vector<Read>{{L::Line, "abcd\r"}, {L::End, ""}}));
  // One byte past the bound is kept, and the rest of the line left unread.
  EXPECT_EQ(ReadAll("abcdef\nx\n", 4), (std::vector<Read>{{L::TooLong, "abcde"}}));
  EXPECT_EQ(ReadAll(std::string(1 << 20, '\0'), 1024),
            (std::vector<Read>{{L::TooLong, std::string(1025, '\0')}}));
}

}  // namespace
}  // namespace fx
