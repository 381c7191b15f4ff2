#pragma once
// What a program takes on its command line. Run with no arguments, every
// program is exactly the old one; an option only adds to a run, and anything
// a program does not take ends it before it draws or touches a file.
#include <optional>
#include <string>
#include <string_view>

#include "platform/precision.hpp"

namespace fx {

struct ScreenSize {
  int width;
  int height;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The old machine's graphics screen.
inline constexpr ScreenSize kStandardScreen{640, 400};
inline constexpr int kLargestScreenSide = 16384;

// What one program accepts and says about itself.
struct ProgramInfo {
  const char* name;
  const char* help = "";      // what --help prints after the usage line
  bool takes_screen = false;  // --screen WIDTHxHEIGHT
  bool takes_precision = false;  // --precision VALUE
  // --bands K, for a picture whose count is an iteration number; where it
  // is not, why, and the option is refused with that reason.
  bool takes_bands = false;
  const char* bands_refused = nullptr;
  // --precision exact too; where not, the usage error names the programs
  // that take it (exact_programs).
  bool takes_exact = false;
  const char* exact_programs = "";
};

// K consecutive counts a colour: --bands 1 to 2147483647; 1 is the plain
// colours.
inline constexpr int kFewestBands = 1;
inline constexpr int kMostBands = 2147483647;

// The options of a run.
struct CommandLine {
  std::optional<ScreenSize> screen;  // --screen, when given
  std::optional<Precision> precision;  // --precision, when given
  std::optional<int> bands;             // --bands, when given
};

// K for --bands: 1 ... 2147483647 in decimal digits (leading zeros or not);
// nothing for anything else.
std::optional<int> ParseBands(std::string_view text);

// "WIDTHxHEIGHT" with each side 1...16384 in decimal digits (leading zeros
// or not); nothing for anything else.
std::optional<ScreenSize> ParseScreenSize(std::string_view text);

// The usage line, "Usage: NAME [--screen WIDTHxHEIGHT] [--precision VALUE] [--bands K]".
std::string UsageLine(const ProgramInfo& program);

// What every command of the suite does the same way, the tools with options
// of their own included: a usage error ("NAME: what", the usage line and a
// pointer to --help on standard error; returns the status 2), the version
// line, and the options block of --help (a tool's own options first).
int UsageError(const char* name, const std::string& usage, const std::string& what);
void PrintVersion(const char* name);
std::string OptionsHelp(bool takes_screen, std::string_view own = {}, bool takes_precision = false,
                        bool takes_bands = false, bool takes_exact = false);

// The arguments read: the options of a run, or the exit status of a run that
// ends here: --help and --version print to standard output and give 0;
// anything not accepted gives 2 with a message on standard error naming the
// program and --help.
struct ParsedArguments {
  std::optional<CommandLine> run;
  int exit_status = 0;
};
ParsedArguments ParseArguments(const ProgramInfo& program, int argc, const char* const* argv);

// The suite's one version, set where the build is configured.
const char* SuiteVersion();

inline constexpr int kExitUsage = 2;

}  // namespace fx
