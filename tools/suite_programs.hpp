#pragma once
// The suite's programs, as replay may start them.
#include <string_view>

namespace fx {

struct SuiteProgram {
  std::string_view name;
  bool takes_screen;  // an image program, which draws on a screen of any size
  bool takes_precision;  // and computes in any number format
};

// From the one list of programs, programs.txt, when the build is configured.
inline constexpr SuiteProgram kSuitePrograms[] = {
#include "suite_programs.inc"
};

inline const SuiteProgram* FindSuiteProgram(std::string_view name) {
  for (const SuiteProgram& p : kSuitePrograms) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

}  // namespace fx
