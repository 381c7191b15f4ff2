/*
 * Moves the precision and bands between a command line and a view, and prints those that changed.
 */
#include "explore/explored_view.hpp"

namespace fx {

ExploredView ViewOptionsOf(const CommandLine& options) {
  ExploredView view;
  view.precision = options.precision.value_or(Precision{});
  view.bands = options.bands.value_or(1);
  return view;
}

CommandLine CommandLineOf(const CommandLine& run, const ExploredView& view) {
  CommandLine options = run;
  // Set even at their defaults, so that a run's --bands 8 does not carry into a view with 1.
  options.precision = view.precision;
  options.bands = view.bands;
  return options;
}

void PrintOptionChanges(TextConsole& console, const ExploredView& before, const ExploredView& now) {
  if (now.precision != before.precision) console.PrintText("--precision " + PrecisionText(now.precision));
  // A return to the default is told too: from 8 to 1 prints "--bands 1".
  if (now.bands != before.bands) console.PrintText("--bands " + std::to_string(now.bands));
}

}  // namespace fx
