// planes2png: the four plane files of a run as a PNG an ordinary viewer opens.
//
//   planes2png [--palette standard|grey] [-o FILE] [DIR | BLUE RED GREEN INTENSITY]
//
// Reads "b." "r." "g." "e." from the current directory, from DIR, or from the
// four files given, and writes FILE (default "planes.png"). The standard
// palette is what the image and height programs show; grey is the one the
// relief renderer sets for its drawing.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/command_line.hpp"
#include "platform/end_signals.hpp"
#include "machine/plane_file.hpp"
#include "platform/platform_error.hpp"
#include "host/png_file.hpp"
#include "platform/whole_file.hpp"
#include "tools/plane_reader.hpp"

namespace {

// A plane file is 32007 bytes; one up to 1 MiB is read to say how long it
// is, and a longer one is not read at all.
constexpr size_t kLongestRead = 1 << 20;

constexpr const char* kName = "planes2png";
constexpr const char* kUsage =
    "Usage: planes2png [--palette standard|grey] [-o FILE] [DIR | BLUE RED GREEN INTENSITY]";

constexpr const char* kHelp =
    "Turns the four plane files of a run back into a PNG an ordinary viewer opens.\n"
    "It reads b. r. g. e. from the current directory, from DIR, or the four\n"
    "files given (blue, red, green, intensity, in that order), and writes one\n"
    "16-colour PNG. Each file must be a plane file exactly as the programs\n"
    "write it, for its own plane.\n"
    "The suite as a whole: man 7 fractal-suite.\n"
    "\n"
    "Exit status:\n"
    "  0     the picture is written\n"
    "  1     a plane file that cannot be read or is not one, or a picture that\n"
    "        cannot be written; the message is on standard error and no file is\n"
    "        left half-written\n"
    "  2     an argument it does not take: no file is touched\n"
    "\n"
    "Files:\n"
    "  reads   the four plane files\n"
    "  leaves  FILE, planes.png by default\n";

constexpr const char* kOwnOptions =
    "  --palette standard|grey  the colours: standard, as the image and height\n"
    "                           programs show them (the default), or grey, as\n"
    "                           relief sets them for its drawing\n"
    "  -o FILE    the picture to write (planes.png)\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  return 1;
}

int Usage(const std::string& what) { return fx::UsageError(kName, kUsage, what); }

int Run(int argc, char** argv) {
  fx::PaletteCodes palette = fx::kStandardPalette;
  std::string output = "planes.png";
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--palette" || arg == "-o") && i + 1 >= argc) return Usage(arg + " needs a value");
    if (arg == "--palette") {
      const std::string name = argv[++i];
      if (name == "standard") {
        palette = fx::kStandardPalette;
      } else if (name == "grey") {
        palette = fx::GreyPalette();
      } else {
        return Usage("unknown palette \"" + name + "\" (standard or grey)");
      }
    } else if (arg == "-o") {
      output = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::printf("%s\n%s%s", kUsage, kHelp, fx::OptionsHelp(false, kOwnOptions).c_str());
      return 0;
    } else if (arg == "--version") {
      fx::PrintVersion(kName);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      inputs.push_back(arg);
    }
  }
  if (inputs.size() != 0 && inputs.size() != 1 && inputs.size() != 4) {
    return Usage("give a directory or the four plane files");
  }
  if (inputs.size() < 4) {
    const std::string dir = inputs.empty() ? "" : inputs[0] + "/";
    inputs.clear();
    for (const fx::PlaneFileInfo& info : fx::kPlaneFiles) inputs.push_back(dir + info.name);
  }

  std::vector<fx::DecodedPlane> planes(fx::kPlaneCount);
  fx::PlaneSet set{};
  for (int i = 0; i < fx::kPlaneCount; ++i) {
    std::string error;
    const std::string bytes = fx::ReadWholeFile(inputs[i], &error, kLongestRead);
    if (!error.empty()) return Fail(inputs[i] + ": cannot be read (" + error + ")");
    fx::DecodedPlane& plane = planes[i];
    plane = fx::DecodePlaneFile(bytes, fx::kPlaneFiles[i]);
    if (!plane.ok) return Fail(inputs[i] + ": " + plane.error);
    set[static_cast<int>(fx::kPlaneFiles[i].plane)] = &plane.bytes;
  }

  const std::string png = fx::PngFileBytes(set, palette);
  fx::AtomicFile file(output);
  file.Write(png);
  file.Commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fx::InstallEndSignals();  // an end signal leaves no temporary file
  try {
    return Run(argc, argv);
  } catch (const fx::PlatformError& e) {
    return Fail(e.what());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
