#pragma once
// The renderer's dialogue and what follows from its answers.
#include <string_view>

#include "machine/text_console.hpp"
#include "relief/scene/relief_scene.hpp"

namespace fx {

// An answer to a prompt with a default: empty keeps `value`; otherwise the
// number the text begins with, 0 when it begins with none.
void AnswerReal(std::string_view answer, Real& value);
// The same, rounded to the nearest integer, a tie going to the even one.
void AnswerInteger(std::string_view answer, Int16& value);

// The headings and prompts, each group's defaults stored before its prompts.
void AskParameters(TextConsole& console, ReliefScene& s);

// ViewUnit, the light made a unit vector, its signs, and the phase count.
void DeriveParameters(ReliefScene& s);

}  // namespace fx
