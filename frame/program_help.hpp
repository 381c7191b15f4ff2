#pragma once
// The --help page of a program that runs on the machine: what it draws, its
// prompts in the order it asks them, the files it reads and leaves, and the
// exit statuses they all share. One layout for every program, so that the
// manual pages made from these pages read alike.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace fx {

// What a program says about itself: what it draws (its first line is the
// summary, the rest may follow in paragraphs), and what the answers to its
// own prompts mean, in the order it asks them.
struct ProgramAbout {
  const char* what;
  std::array<const char*, 3> own_answers{};
};

struct PromptHelp {
  std::string prompt;   // as the program shows it, "= " included
  std::string meaning;  // what the answer is
};

struct ProgramHelp {
  std::string about;
  std::vector<PromptHelp> prompts;  // in the order asked
  std::string after_prompts;        // how answers are taken, when it needs saying
  std::string reads;                // the files it reads; empty for none
  std::string leaves;               // the files it leaves in the current directory
};

// The page, ending with the exit statuses and a pointer to the suite's page.
std::string FormatHelp(const ProgramHelp& help);

// The columns a UTF-8 text takes at a terminal: two for the wide characters
// of East Asian scripts (the prompts' kanji, kana and full-width forms).
int DisplayWidth(std::string_view text);

// The four plane files and NAME.png, as every program leaves them.
std::string ScreenFilesLeft(std::string_view name);

}  // namespace fx
