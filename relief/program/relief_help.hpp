#pragma once
// What the relief renderer says about itself in its --help.
#include <string>

namespace fx {

// The page: what it draws, its prompts with their defaults, its files.
std::string ReliefHelp();

}  // namespace fx
