#pragma once
// The text screen over the graphics, and the keyboard, on the terminal.
// Output is UTF-8 on standard output; answers and keys come from standard
// input. At a terminal the screen can be cleared and the cursor moved; when
// standard output is not a terminal no escape codes are written, and when
// standard input is not a terminal every answer read is echoed after its
// prompt, so that a transcript reads as the screen would.
#include <cstdio>
#include <memory>
#include <optional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/arith.hpp"
#include "machine/print_using.hpp"

namespace fx {

class InputStream;

// A second keyboard beside the terminal: the graphics window's. It needs the
// program's thread now and then while the console waits for the terminal.
class SideKeyboard {
 public:
  virtual ~SideKeyboard() = default;
  // Refreshes the window and handles its events.
  virtual void Idle() = 0;
  // A key typed in the window since it was last asked, or empty text.
  virtual std::string TakeKey() = 0;
  // Something done in the window, other than a key, that ends a wait for one.
  virtual bool GestureWaiting() const { return false; }
};

class TextConsole {
 public:
  // in_fd and out are the keyboard and the screen; tests pass pipes and files.
  TextConsole(int in_fd = 0, std::FILE* out = stdout);
  ~TextConsole();
  TextConsole(const TextConsole&) = delete;
  TextConsole& operator=(const TextConsole&) = delete;

  void ClearText();                  // text cleared, cursor at row 1, column 1
  void PrintText(std::string_view text, bool line_end = true);
  void PrintUsing(std::string_view picture, std::initializer_list<UsingValue> values);
  void LocateCursorColumn1();        // the row stays
  void Beep();

  // The prompt, then one typed line; asked again after "再入力してください"
  // until the line is one number of the kind. End of input stops the run.
  Int16 InputInteger(std::string_view prompt);
  Real InputReal(std::string_view prompt);
  // The same with any reading: parse gives the answer's value, or nothing to
  // ask again.
  template <class T>
  T InputParsed(std::string_view prompt, std::optional<T> (*parse)(std::string_view)) {
    for (;;) {
      std::string line = ReadAnswer(prompt);
      if (std::optional<T> v = parse(line)) {
        answers_.push_back(std::move(line));
        return std::move(*v);
      }
      AskAgain();
    }
  }
  // The answer as text, outer blanks dropped; a comma outside double quotes
  // asks again.
  std::string InputLine(std::string_view prompt);

  // The next typed key, or empty text at once.
  std::string PollKey();
  // Pending keys thrown away, then one key awaited (end of input counts).
  // Also ended by a gesture of the side keyboard: then it returns false.
  bool WaitForKey();

  bool output_is_terminal() const { return out_tty_; }
  bool input_is_terminal() const { return in_tty_; }
  void Flush();

  // The keys of `side` count too (nullptr: none); it idles every slice of a
  // wait for the terminal.
  void SetSideKeyboard(SideKeyboard* side);
  // The text of the last PrintUsing: the progress the counters show.
  const std::string& last_using() const { return last_using_; }

  // Every answer taken at a prompt so far, each as its line was read, in
  // order: typed again, they give the same run. A line asked again is not
  // among them. Whoever starts another view of the picture may replace them
  // with that view's answers.
  std::vector<std::string>& answers() { return answers_; }
  const std::vector<std::string>& answers() const { return answers_; }

 private:
  std::string ReadAnswer(std::string_view prompt);
  void AskAgain();

  int in_fd_;
  std::FILE* out_;
  bool in_tty_;
  bool out_tty_;
  std::unique_ptr<InputStream> in_;
  SideKeyboard* side_ = nullptr;
  std::string last_using_;
  std::vector<std::string> answers_;
};

}  // namespace fx
