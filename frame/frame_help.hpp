#pragma once
// The --help pages of the programs that run the image frame: the frame's
// prompts in their order, with the family's labels and the program's own
// prompts in their place. ImageProgramHelp, the whole page of an image
// program, is declared with the frame.
#include <span>
#include <vector>

#include "frame/image_frame.hpp"
#include "frame/program_help.hpp"

namespace fx {

// "画面の表示範囲　WX = " and "… WY = ".
std::vector<PromptHelp> PictureSizeHelp();
// The four range prompts of a family.
std::vector<PromptHelp> RangesHelp(const FamilyText& family);
// "計算の打ち切り回数　N = ".
PromptHelp IterationLimitHelp();
// How the frame takes an answer: a number of the kind asked, or again.
extern const char* const kFrameAnswers;
// A program's own prompts, meant as `about` says.
std::vector<PromptHelp> OwnPromptsHelp(std::span<const RealParameter> own, const ProgramAbout& about);

}  // namespace fx
