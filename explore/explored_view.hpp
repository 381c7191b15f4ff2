#pragma once
// A view of an exploration as a run typed with it would be: its answers
// exactly as the program reads them (WX, WY, the program's own, the four
// ranges, N) and the two options that change what is drawn, the number
// format and the colour bands. Views pass from one to the next as text, so
// that a view in any format, drawn again in its own, is the typed run's.
#include <string>
#include <vector>

#include "machine/text_console.hpp"
#include "platform/command_line.hpp"
#include "platform/precision.hpp"

namespace fx {

struct ExploredView {
  std::vector<std::string> answers;
  Precision precision;  // single: the machine's
  int bands = 1;        // 1: the plain colours
  friend bool operator==(const ExploredView&, const ExploredView&) = default;
};

// The options of the run as a view has them.
ExploredView ViewOptionsOf(const CommandLine& options);

// The command line a run typed with the view would have: `run`'s, with the
// view's format and bands (what its picture's record then says).
CommandLine CommandLineOf(const CommandLine& run, const ExploredView& view);

// "--precision double", "--bands 8": each option in which `now` differs
// from `before`, a line each, in the option's own words.
void PrintOptionChanges(TextConsole& console, const ExploredView& before, const ExploredView& now);

}  // namespace fx
