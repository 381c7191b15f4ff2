#include "frame/program_help.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace fx {
namespace {

TEST(DisplayWidth, WideCharactersTakeTwoColumns) {
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"WX = ", 5},
      {"画面の表示範囲　WX = ", 21},        // kanji, kana and the full-width blank
      {"（簡易…-1, 精細…0）", 19},           // full-width brackets; the ellipsis is narrow
      {"z² + c", 6},
      {"\xE7\x94", 2},                       // a sequence cut short: a column a byte
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(FormatHelp, MeaningsLineUpAndWrapWithinTheLine) {
  ProgramHelp help;
  help.about = "Draws.\n";
  help.prompts = {{"画面の表示範囲　WX = ", "short"},
                  {"N = ", std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c')}};
  help.leaves = "b.";
  std::istringstream lines(FormatHelp(help));
  std::vector<std::string> entry;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(DisplayWidth(line), 79) << line;
    if (line.find("short") != std::string::npos || line.find("aaa") != std::string::npos ||
        line.find("bbb") != std::string::npos || line.find("ccc") != std::string::npos) {
      entry.push_back(line);
    }
  }
  ASSERT_EQ(entry.size(), 4u);  // "short"; the long meaning on three lines
  // Every meaning, and its continuations, starts in one column.
  const auto column_of = [](const std::string& line, const char* word) {
    return DisplayWidth(line.substr(0, line.find(word)));
  };
  EXPECT_EQ(column_of(entry[0], "short"), 2 + 20 + 2);
  EXPECT_EQ(column_of(entry[1], "aaa"), 2 + 20 + 2);
  EXPECT_EQ(column_of(entry[2], "bbb"), 2 + 20 + 2);
  EXPECT_EQ(column_of(entry[3], "ccc"), 2 + 20 + 2);
}

}  // namespace
}  // namespace fx
