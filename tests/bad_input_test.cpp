// What bad answers get: asked again when they are not a number of the kind,
// a clear message and a non-zero status when the answers run out, and never
// a file left behind by a run that did not finish.
#include <gtest/gtest.h>

#include <string>

#include "tests/program_run.hpp"

namespace fx {
namespace {

using testing::RunProgram;

const char* const kPlaneNames[] = {"b.", "r.", "g.", "e."};

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// connset5's seven answers, good ones.
const char* const kGood[] = {"8", "6", "-2", "0.5", "-1.25", "1.25", "20"};

std::string Answers(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(kGood[i]) + "\n";
  return s;
}

TEST(BadInputTest, EndOfInputAtEveryPromptStopsWithoutFiles) {
  for (int answered = 0; answered < 7; ++answered) {
    const auto run = RunProgram("connset5", Answers(answered));
    EXPECT_EQ(run.status, 1) << answered;
    EXPECT_EQ(run.err, "connset5: Input past end\n") << answered;
    for (const char* name : kPlaneNames) EXPECT_FALSE(run.Has(name)) << answered << " " << name;
    EXPECT_FALSE(run.Has("connset5.png"));
  }
}

TEST(BadInputTest, AnswersThatAreNotNumbersOfTheirKindAreAskedAgain) {
  const struct {
    const char* what;
    std::string at_integer;  // given at the first prompt, WX
    std::string at_real;     // given at Xmin
  } cases[] = {
      {"text", "abc", "abc"},
      {"empty", "", ""},
      {"out of range", "32768", "1e39"},
      {"not an integer", "6.5", "--1"},
      {"a NUL byte", std::string("6\0" "4", 3), std::string("1\0", 2)},
      {"a megabyte", std::string(1 << 20, '7'), std::string(1 << 20, '.')},
      {"two numbers", "1 2", "1 2"},
  };
  for (const auto& c : cases) {
    std::string input = c.at_integer + "\n" + kGood[0] + "\n" + kGood[1] + "\n" + c.at_real + "\n";
    for (int i = 2; i < 7; ++i) input += std::string(kGood[i]) + "\n";
    const auto run = RunProgram("connset5", input);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(Occurrences(run.out, "再入力してください"), 2) << c.what;
    EXPECT_EQ(run.File("b.").size(), 32007u) << c.what;
  }
}

}  // namespace
}  // namespace fx
