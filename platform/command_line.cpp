#include "platform/command_line.hpp"

#include <charconv>
#include <cstdio>

#ifndef FX_VERSION
#error "FX_VERSION is set by the build"
#endif

namespace fx {

namespace {

// Decimal digits, leading zeros or not, of a value from 1 to `most`.
std::optional<int> WholeFromOne(std::string_view digits, int most) {
  if (digits.empty()) return std::nullopt;
  // Leading zeros, any number of them, as the answers take them.
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > 10) return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < 1 || value > most) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> ScreenSide(std::string_view digits) { return WholeFromOne(digits, kLargestScreenSide); }

int UsageError(const ProgramInfo& program, const std::string& what) {
  return fx::UsageError(program.name, UsageLine(program), what);
}

std::string PrecisionHelp(bool takes_exact) {
  if (takes_exact) {
    return "  --precision VALUE      compute in single (the plain run), double, extended,\n"
           "                         BITS (binary floating point of 64 to 65536 bits),\n"
           "                         or exact (every value and test exact, every count\n"
           "                         proven: for deep views)\n";
  }
  return "  --precision VALUE      compute in single (the plain run), double, extended,\n"
         "                         or BITS: binary floating point of 64 to 65536 bits\n";
}

// --precision VALUE or --precision=VALUE at argv[i] (i moved past its
// value) into `options`; what is wrong with it, if anything.
std::optional<std::string> TakePrecision(const ProgramInfo& program, int argc, const char* const* argv, int& i,
                                         CommandLine& options) {
  const std::string_view arg = argv[i];
  if (options.precision) return "--precision given twice";
  std::string_view value;
  if (arg == "--precision") {
    if (i + 1 >= argc) return "--precision needs single, double, extended or BITS";
    value = argv[++i];
  } else {
    value = arg.substr(std::string_view("--precision=").size());
  }
  options.precision = ParsePrecision(value);
  if (!options.precision) {
    return "bad precision '" + std::string(value) + "' (single, double, extended, or BITS from 64 to 65536" +
           (program.takes_exact ? ", or exact)" : ")");
  }
  if (options.precision->kind == Precision::Kind::kExact && !program.takes_exact) {
    return std::string("--precision exact is taken by ") + program.exact_programs + " only";
  }
  return std::nullopt;
}

std::string BandsHelp() {
  return "  --bands K              give K consecutive counts one colour: 1 (the plain\n"
         "                         colours) to 2147483647\n";
}

// --bands K or --bands=K at argv[i] (i moved past its value) into
// `options`; what is wrong with it, if anything.
std::optional<std::string> TakeBands(const ProgramInfo& program, int argc, const char* const* argv, int& i,
                                     CommandLine& options) {
  const std::string_view arg = argv[i];
  if (program.bands_refused != nullptr) {
    return std::string("--bands is not for ") + program.name + ": " + program.bands_refused;
  }
  if (options.bands) return "--bands given twice";
  std::string_view value;
  if (arg == "--bands") {
    if (i + 1 >= argc) return "--bands needs K";
    value = argv[++i];
  } else {
    value = arg.substr(std::string_view("--bands=").size());
  }
  options.bands = ParseBands(value);
  if (!options.bands) return "bad bands '" + std::string(value) + "' (K from 1 to 2147483647)";
  return std::nullopt;
}

}  // namespace

std::optional<int> ParseBands(std::string_view text) { return WholeFromOne(text, kMostBands); }

int UsageError(const char* name, const std::string& usage, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n%s\nTry '%s --help' for more information.\n", name, what.c_str(),
               usage.c_str(), name);
  return kExitUsage;
}

void PrintVersion(const char* name) { std::printf("%s %s\n", name, SuiteVersion()); }

std::string OptionsHelp(bool takes_screen, std::string_view own, bool takes_precision, bool takes_bands,
                        bool takes_exact) {
  std::string text = "\nOptions:\n" + std::string(own);
  if (takes_screen) text += "  --screen WIDTHxHEIGHT  draw on a graphics screen of that size\n";
  if (takes_precision) text += PrecisionHelp(takes_exact);
  if (takes_bands) text += BandsHelp();
  text += "  --help     show this help and exit\n"
          "  --version  show the suite's version and exit\n";
  return text;
}

std::optional<ScreenSize> ParseScreenSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ScreenSide(text.substr(0, x));
  const auto height = ScreenSide(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return ScreenSize{*width, *height};
}

std::string UsageLine(const ProgramInfo& program) {
  std::string line = std::string("Usage: ") + program.name;
  if (program.takes_screen) line += " [--screen WIDTHxHEIGHT]";
  if (program.takes_precision) line += " [--precision VALUE]";
  if (program.takes_bands && program.bands_refused == nullptr) line += " [--bands K]";
  return line;
}

ParsedArguments ParseArguments(const ProgramInfo& program, int argc, const char* const* argv) {
  CommandLine options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::printf("%s\n%s%s", UsageLine(program).c_str(), program.help,
                  OptionsHelp(program.takes_screen, {}, program.takes_precision,
                              program.takes_bands && program.bands_refused == nullptr, program.takes_exact)
                      .c_str());
      return {std::nullopt, 0};
    }
    if (arg == "--version") {
      PrintVersion(program.name);
      return {std::nullopt, 0};
    }
    if (program.takes_screen && (arg == "--screen" || arg.starts_with("--screen="))) {
      if (options.screen) return {std::nullopt, UsageError(program, "--screen given twice")};
      std::string_view value;
      if (arg == "--screen") {
        if (i + 1 >= argc) return {std::nullopt, UsageError(program, "--screen needs WIDTHxHEIGHT")};
        value = argv[++i];
      } else {
        value = arg.substr(std::string_view("--screen=").size());
      }
      options.screen = ParseScreenSize(value);
      if (!options.screen) {
        return {std::nullopt,
                UsageError(program, "bad screen size '" + std::string(value) +
                                        "' (WIDTHxHEIGHT, each side 1 to 16384)")};
      }
      continue;
    }
    if (program.takes_precision && (arg == "--precision" || arg.starts_with("--precision="))) {
      if (const std::optional<std::string> what = TakePrecision(program, argc, argv, i, options)) {
        return {std::nullopt, UsageError(program, *what)};
      }
      continue;
    }
    if (program.takes_bands && (arg == "--bands" || arg.starts_with("--bands="))) {
      if (const std::optional<std::string> what = TakeBands(program, argc, argv, i, options)) {
        return {std::nullopt, UsageError(program, *what)};
      }
      continue;
    }
    return {std::nullopt, UsageError(program, "unknown argument '" + std::string(arg) + "'")};
  }
  return {options, 0};
}

const char* SuiteVersion() { return FX_VERSION; }

}  // namespace fx
