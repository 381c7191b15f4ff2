/*
 * Builds the text of a help page by appending its sections to one string: the description, the
 * prompts if there are any, the exit statuses and the files. Tagged entries go through
 * AppendEntry, which pads and wraps by terminal columns rather than bytes. DisplayWidth supplies
 * those columns by decoding the UTF-8 text one code point at a time.
 */
#include "frame/program_help.hpp"

#include <algorithm>

#include "platform/command_line.hpp"
#include "platform/platform_error.hpp"

namespace fx {

namespace {

constexpr int kLineWidth = 79;

// The code point of the UTF-8 sequence at text[i], and its length.
char32_t CodePointAt(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // A sequence cut off by the end of the text is taken one byte at a time, so the caller neither
  // reads past the end nor stops advancing.
  length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (i + length > text.size()) length = 1;
  if (length == 1) return lead;
  // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t c = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) c = c << 6 | (byte(i + k) & 0x3F);
  return c;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// "  TAG  text", the text from `column` on and wrapped at the line width,
// its continuation lines indented to the same column.
void AppendEntry(std::string& out, std::string_view tag, std::string_view text, int column) {
  std::string line = "  " + std::string(tag);
  const int width = 2 + DisplayWidth(tag);
  line.append(static_cast<size_t>(std::max(2, column - width)), ' ');
  // A tag too wide for the column still gets two blanks after it, and its continuation lines move
  // right with it.
  const int start = std::max(column, width + 2);
  int used = start;
  bool first_word = true;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find(' ', i), text.size());
    const std::string_view word = text.substr(i, end - i);
    const int w = DisplayWidth(word);
    // The 1 is the blank before the word, and a line may fill column 79 exactly. A word too long
    // for any line is not split: as first word it skips this test and overruns.
    if (!first_word && used + 1 + w > kLineWidth) {
      out += line + "\n";
      line.assign(static_cast<size_t>(start), ' ');
      used = start;
      first_word = true;
    }
    if (!first_word) line += ' ', ++used;
    line += word;
    used += w;
    first_word = false;
    i = end + 1;
  }
  out += line + "\n";
}

std::string WithoutTrailingBlank(std::string_view prompt) {
  while (!prompt.empty() && prompt.back() == ' ') prompt.remove_suffix(1);
  return std::string(prompt);
}

}  // namespace

int DisplayWidth(std::string_view text) {
  int width = 0;
  // CodePointAt sets length in the body, before the step uses it.
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    width += IsWide(CodePointAt(text, i, length)) ? 2 : 1;
  }
  return width;
}

std::string ScreenFilesLeft(std::string_view name) {
  return "b. r. g. e. (the screen's four bit planes: blue, red, green, intensity) and " +
         std::string(name) + ".png (the same screen as a PNG), replacing those of the run before";
}

std::string FormatHelp(const ProgramHelp& help) {
  std::string out = help.about;
  if (!out.empty() && out.back() != '\n') out += '\n';
  out += "The suite as a whole: man 7 fractal-suite.\n";

  if (!help.prompts.empty()) {
    out += "\nPrompts, in the order asked (one answer a line, typed or piped):\n";
    // The widest prompt sets the column for all, so this pass must finish before any entry is
    // written. "WX = " alone gives 2 + 4 + 2 = 8.
    int column = 0;
    for (const PromptHelp& p : help.prompts) {
      column = std::max(column, 2 + DisplayWidth(WithoutTrailingBlank(p.prompt)) + 2);
    }
    for (const PromptHelp& p : help.prompts) {
      AppendEntry(out, WithoutTrailingBlank(p.prompt), p.meaning, column);
    }
    // Appended as it stands, without wrapping or an added newline, and only when there are
    // prompts.
    out += help.after_prompts;
  }

  out += "\nExit status:\n";
  const int column = 8;
  AppendEntry(out, std::to_string(0), "the run finished and its files are saved", column);
  AppendEntry(out, std::to_string(kExitError),
              "a run-time error: Overflow, Division by zero, Subscript out of range, Input past "
              "end (the answers ran out), or a file that cannot be read or written; its message "
              "is on standard error, and no file is left half-written",
              column);
  AppendEntry(out, std::to_string(kExitUsage),
              "an argument the program does not take: nothing is drawn, no file touched",
              column);
  AppendEntry(out, std::to_string(kExitBreak), "the break key (Ctrl-C): *Break*", column);

  out += "\nFiles:\n";
  // Column 10 is the indent of 2, the 6 letters of "leaves" and a gap of 2.
  AppendEntry(out, "reads", help.reads.empty() ? "none" : help.reads, 10);
  AppendEntry(out, "leaves", help.leaves, 10);
  return out;
}

}  // namespace fx
