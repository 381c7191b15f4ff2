#include "machine/text_console.hpp"

#include <unistd.h>

#include "machine/break_key.hpp"
#include "machine/input_stream.hpp"
#include "machine/number_text.hpp"
#include "platform/platform_error.hpp"

namespace fx {

TextConsole::TextConsole(int in_fd, std::FILE* out)
    : in_fd_(in_fd),
      out_(out),
      in_tty_(isatty(in_fd) != 0),
      out_tty_(isatty(fileno(out)) != 0),
      in_(std::make_unique<InputStream>(in_fd)) {}

TextConsole::~TextConsole() { Flush(); }

void TextConsole::Flush() { std::fflush(out_); }

void TextConsole::ClearText() {
  if (out_tty_) {
    std::fputs("\x1b[H\x1b[2J", out_);
    Flush();
  }
}

void TextConsole::PrintText(std::string_view text, bool line_end) {
  std::fwrite(text.data(), 1, text.size(), out_);
  if (line_end) std::fputc('\n', out_);
  if (out_tty_) Flush();
}

void TextConsole::PrintUsing(std::string_view picture, std::initializer_list<UsingValue> values) {
  last_using_ = FormatUsing(picture, values);
  PrintText(last_using_, false);
}

void TextConsole::LocateCursorColumn1() { std::fputc('\r', out_); }

void TextConsole::Beep() {
  if (out_tty_) {
    std::fputc('\a', out_);
    Flush();
  }
}

std::string TextConsole::ReadAnswer(std::string_view prompt) {
  PrintText(prompt, false);
  Flush();
  std::optional<std::string> line = in_->ReadLine();
  if (!line) {
    PrintText("");
    Raise(ErrorKind::InputPastEnd);
  }
  if (!in_tty_) PrintText(*line);  // the terminal would have shown it
  return *line;
}

void TextConsole::AskAgain() {
  PrintText("");
  PrintText("再入力してください");
}

Int16 TextConsole::InputInteger(std::string_view prompt) { return InputParsed(prompt, &ParseInteger); }

Real TextConsole::InputReal(std::string_view prompt) { return InputParsed(prompt, &ParseReal); }

std::string TextConsole::InputLine(std::string_view prompt) {
  for (;;) {
    const std::string line = ReadAnswer(prompt);
    bool quoted = false, comma = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) comma = true;
    }
    if (comma) {
      AskAgain();
      continue;
    }
    answers_.push_back(line);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
  }
}

namespace {
// How often a wait for the terminal lets the graphics window be refreshed.
constexpr int kSideSliceMs = 30;
}  // namespace

void TextConsole::SetSideKeyboard(SideKeyboard* side) {
  side_ = side;
  if (side_ != nullptr) {
    in_->SetIdle([side] { side->Idle(); }, kSideSliceMs);
  } else {
    in_->SetIdle(nullptr, 0);
  }
}

std::string TextConsole::PollKey() {
  Flush();
  KeyMode keys(in_fd_);
  std::string key;
  in_->PollByte(key);
  if (key.empty() && side_ != nullptr) {
    side_->Idle();
    key = side_->TakeKey();
  }
  return key;
}

bool TextConsole::WaitForKey() {
  Flush();
  if (side_ != nullptr) {
    side_->Idle();  // the picture as it stands, and the window's typed-ahead keys
    while (!side_->TakeKey().empty()) {
    }
  }
  KeyMode keys(in_fd_);
  std::string key;
  while (in_->PollByte(key) == InputStream::Poll::Key) {
  }
  if (side_ == nullptr) {
    in_->WaitByte(key);
    return true;
  }
  for (;;) {
    if (in_->PollByte(key) != InputStream::Poll::None) return true;  // a key, or end of input
    in_->AwaitInput(kSideSliceMs);
    side_->Idle();
    CheckBreak();
    if (!side_->TakeKey().empty()) return true;
    if (side_->GestureWaiting()) return false;
  }
}

}  // namespace fx
