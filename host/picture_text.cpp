#include "host/picture_text.hpp"

namespace fx {

// The reader takes one CR off a line's end (a CR LF ends a line too): an
// answer that ends with a CR was a line with one more, and is written so.
std::string AnswersText(const std::vector<std::string>& answers) {
  std::string text;
  for (const std::string& answer : answers) {
    text += answer;
    if (!answer.empty() && answer.back() == '\r') text += '\r';
    text += '\n';
  }
  return text;
}

std::string ScreenSizeText(const ScreenSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::vector<PngText> PictureText(std::string_view program, const std::optional<ScreenSize>& screen,
                                 const std::vector<std::string>& answers, const std::optional<Precision>& precision,
                                 const std::optional<int>& bands) {
  std::vector<PngText> text{{kProgramKeyword, std::string(program)}};
  if (screen) text.push_back({kScreenKeyword, ScreenSizeText(*screen)});
  if (precision && precision->kind != Precision::Kind::kSingle) {
    text.push_back({kPrecisionKeyword, PrecisionText(*precision)});
  }
  if (bands && *bands != 1) text.push_back({kBandsKeyword, std::to_string(*bands)});
  std::string lines = AnswersText(answers);
  if (lines.find('\0') == std::string::npos && lines.size() <= kLongestAnswersText) {
    text.push_back({kAnswersKeyword, std::move(lines)});
  }
  return text;
}

}  // namespace fx
