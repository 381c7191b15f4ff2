// The Julia-set programs run as a user runs them: piped answers, prompts in
// their order, and the four plane files left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program_run.hpp"

namespace {

using fx::testing::ProgramRun;
using fx::testing::RunProgram;

const char* const kTitle = "ジュリア集合表示プログラム";

std::vector<std::string> Prompts(bool with_p) {
  std::vector<std::string> prompts = {"画面の表示範囲　WX = ", "画面の表示範囲　WY = ",
                                      "パラメータ　A = ", "パラメータ　B = "};
  if (with_p) prompts.push_back("パラメータ　P = ");
  for (const char* p : {"Re z の範囲　Xmin = ", "Re z の範囲　Xmax = ", "Im z の範囲　Ymin = ",
                        "Im z の範囲　Ymax = ", "計算の打ち切り回数　N = "}) {
    prompts.push_back(p);
  }
  return prompts;
}

// Each text in turn, each after the one before it.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts) {
  std::size_t at = 0;
  for (const std::string& t : texts) {
    const std::size_t found = out.find(t, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << t << "\n" << out;
    at = found + t.size();
  }
}

void ExpectPlaneFiles(const ProgramRun& run) {
  for (const char* name : {"b.", "r.", "g.", "e."}) {
    ASSERT_TRUE(run.Has(name)) << name;
    EXPECT_EQ(run.File(name).size(), 32007u) << name;
  }
}

TEST(FillsetRun, WithPPrompt) {
  const ProgramRun run =
      RunProgram("fillset3", "16\n12\n0.25\n-0.5\n0.3\n-2\n2\n-1.5\n1.5\n30\n");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected = {kTitle};
  for (const std::string& p : Prompts(true)) expected.push_back(p);
  expected.push_back(" 12/ 12 - done.");
  ExpectInOrder(run.out, expected);
  ExpectPlaneFiles(run);
}

TEST(FillsetRun, WithoutPPromptDrawsThePicture) {
  // Every pixel of a 2 × 2 picture over ±5 lies outside radius 3: count 1,
  // colour 1, the blue plane's bit alone.
  const ProgramRun run = RunProgram("fillset10", "2\n2\n-0.4\n0.6\n-5\n5\n-5\n5\n10\n");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected = {kTitle};
  for (const std::string& p : Prompts(false)) expected.push_back(p);
  ExpectInOrder(run.out, expected);
  EXPECT_EQ(run.out.find("パラメータ　P = "), std::string::npos);
  ExpectPlaneFiles(run);
  const std::string blue = run.File("b."), red = run.File("r.");
  ASSERT_EQ(blue.size(), 32007u);
  ASSERT_EQ(red.size(), 32007u);
  EXPECT_EQ(static_cast<unsigned char>(blue[7]), 0xC0);       // row 0, columns 0 and 1
  EXPECT_EQ(static_cast<unsigned char>(blue[7 + 80]), 0xC0);  // row 1
  EXPECT_EQ(static_cast<unsigned char>(red[7]), 0x00);
}

}  // namespace
