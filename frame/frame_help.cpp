#include "frame/frame_help.hpp"

#include <array>
#include <string>

namespace fx {

namespace {

void Append(std::vector<PromptHelp>& to, std::vector<PromptHelp> more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

const char* const kFrameAnswers =
    "An answer that is not a number of the kind asked for (a whole number for\n"
    "WX, WY and N) is asked for again after 再入力してください.\n";

std::vector<PromptHelp> PictureSizeHelp() {
  return {{kPromptWX, "the picture's width in pixels (the screen is 640 wide, or as --screen says)"},
          {kPromptWY, "the picture's height in pixels (the screen is 400 high, or as --screen says)"}};
}

std::vector<PromptHelp> RangesHelp(const FamilyText& family) {
  const std::array<std::string, 4> prompts = RangePrompts(family);
  return {{prompts[0], "the left edge of the picture, the real part"},
          {prompts[1], "the right edge"},
          {prompts[2], "the bottom edge, the imaginary part"},
          {prompts[3], "the top edge"}};
}

PromptHelp IterationLimitHelp() {
  return {kPromptN, "the most iterations a point is given"};
}

std::vector<PromptHelp> OwnPromptsHelp(std::span<const RealParameter> own, const ProgramAbout& about) {
  std::vector<PromptHelp> prompts;
  for (size_t i = 0; i < own.size(); ++i) {
    const char* meaning = i < about.own_answers.size() ? about.own_answers[i] : nullptr;
    prompts.push_back({own[i].prompt, meaning ? meaning : ""});
  }
  return prompts;
}

std::string ImageProgramHelp(const char* name, const FamilyText& family,
                             std::span<const RealParameter> own, const ProgramAbout& about,
                             std::string_view window) {
  ProgramHelp help;
  help.about = about.what;
  help.prompts = PictureSizeHelp();
  Append(help.prompts, OwnPromptsHelp(own, about));
  Append(help.prompts, RangesHelp(family));
  help.prompts.push_back(IterationLimitHelp());
  help.after_prompts = std::string(kFrameAnswers);
  if (!window.empty()) help.after_prompts += "\n" + std::string(window);
  help.leaves = ScreenFilesLeft(name) +
               "; on a screen other than 640 x 400 (--screen) only the PNG, as the plane files hold "
               "640 x 400";
  return FormatHelp(help);
}

}  // namespace fx
