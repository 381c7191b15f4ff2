#include "frame/frame_help.hpp"
#include "heightdata/height_data.hpp"

namespace fx {

std::string HeightProgramHelp(const char* name, const FamilyText& family,
                              std::span<const RealParameter> own, const ProgramAbout& about) {
  ProgramHelp help;
  help.about = about.what;
  help.prompts = {
      {kPromptWX, "the grid's width in points, at most 201"},
      {kPromptWY, "the grid's height in points, at most 201"},
      {kPromptHeight, "the height of the points that stay"}};
  for (PromptHelp& p : OwnPromptsHelp(own, about)) help.prompts.push_back(p);
  for (PromptHelp& p : RangesHelp(family)) help.prompts.push_back(p);
  help.prompts.push_back(IterationLimitHelp());
  help.after_prompts = kFrameAnswers;
  help.leaves = "map.dat (the height map: WX, WY, then a height a line, row by row), " +
                ScreenFilesLeft(name);
  return FormatHelp(help);
}

}  // namespace fx
