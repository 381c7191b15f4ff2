#include "machine/text_console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform_error.hpp"
#include "platform/test_support.hpp"

namespace fx {
namespace {

// A console whose keyboard is a pipe holding `input` and whose screen is a
// temporary file.
class ConsoleFixture : public ::testing::Test {
 protected:
  void Start(const std::string& input) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fds[1]);
    in_ = fds[0];
    out_ = std::tmpfile();
    console_ = std::make_unique<TextConsole>(in_, out_);
  }
  void TearDown() override {
    console_.reset();
    if (out_) std::fclose(out_);
    if (in_ >= 0) close(in_);
  }
  std::string Screen() {
    console_->Flush();
    return testing::ReadBack(out_);
  }
  int in_ = -1;
  std::FILE* out_ = nullptr;
  std::unique_ptr<TextConsole> console_;
};

TEST_F(ConsoleFixture, AsksAgainUntilTheAnswerIsANumberOfItsKind) {
  Start("abc\n40000\n1.5\n-12\n");
  EXPECT_EQ(console_->InputInteger("WX = ").value(), -12);
  const std::string again = "\n再入力してください\n";
  EXPECT_EQ(Screen(), "WX = abc\n" + again + "WX = 40000\n" + again + "WX = 1.5\n" + again +
                          "WX = -12\n");
}

// The answers kept for the picture are the lines taken, as they were read:
// blanks, notation and a line asked again left out; CR LF ends a line.
TEST_F(ConsoleFixture, KeepsEveryAnswerTakenAsItWasRead) {
  Start("abc\n 0640 \r\n1.50E0\n\n a, b\n \"a, b\" \n");
  console_->InputInteger("WX = ");
  console_->InputReal("Xmin = ");
  console_->InputLine("File = ");
  EXPECT_EQ(console_->InputLine("Name = "), "\"a, b\"");
  const std::vector<std::string> taken = {" 0640 ", "1.50E0", "", " \"a, b\" "};
  EXPECT_EQ(console_->answers(), taken);
}

TEST_F(ConsoleFixture, EndOfInputAtAPromptStopsTheRun) {
  Start("x\n");
  try {
    console_->InputReal("A = ");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::InputPastEnd);
  }
}

TEST_F(ConsoleFixture, LineAnswersAreTrimmedAndACommaOutsideQuotesAsksAgain) {
  Start("a,b\n  \"x,y\"  \r\n\n");
  EXPECT_EQ(console_->InputLine("F = "), "\"x,y\"");
  EXPECT_EQ(console_->InputLine("F = "), "");
  EXPECT_NE(Screen().find("再入力してください"), std::string::npos);
}

TEST_F(ConsoleFixture, WaitForKeyDrainsPendingInputAndEndsAtItsEnd) {
  Start("7\nmore typed ahead\n");
  EXPECT_EQ(console_->InputInteger("N = ").value(), 7);
  console_->WaitForKey();  // returns: a piped run never hangs
  EXPECT_EQ(console_->PollKey(), "");
}

TEST_F(ConsoleFixture, NoEscapeCodesWhenTheScreenIsAFile) {
  Start("");
  console_->ClearText();
  console_->Beep();
  console_->LocateCursorColumn1();
  console_->PrintUsing("###/###", {Int16(3), Int16(40)});
  EXPECT_EQ(Screen(), "\r  3/ 40");
}

}  // namespace
}  // namespace fx
