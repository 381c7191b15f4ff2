#pragma once
// The suite's programs, as replay may start them.
#include <array>
#include <string_view>

namespace fx {

struct SuiteProgram {
  std::string_view name;
  bool takes_screen;  // an image program, which draws on a screen of any size
};

inline constexpr std::array<SuiteProgram, 23> kSuitePrograms{{
    {"connset1", true},   {"connset2", true},   {"connset3", true},   {"connset4", true},
    {"connset5", true},   {"fillset1", true},   {"fillset2", true},   {"fillset3", true},
    {"fillset4", true},   {"fillset5", true},   {"fillset6", true},   {"fillset7", true},
    {"fillset8", true},   {"fillset9", true},   {"fillset10", true},  {"fillset11", true},
    {"rootbasin1", true}, {"rootbasin2", true}, {"rootbasin3", true}, {"rootbasin4", true},
    {"hgtfill", false},   {"hgtconn", false},   {"relief", false},
}};

inline const SuiteProgram* FindSuiteProgram(std::string_view name) {
  for (const SuiteProgram& p : kSuitePrograms) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

}  // namespace fx
