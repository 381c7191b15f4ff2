#include "computer/machine.hpp"

#include <cstdio>
#include <exception>
#include <future>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/end_signals.hpp"
#include "machine/break_key.hpp"
#include "host/picture_text.hpp"
#include "machine/plane_file.hpp"
#include "platform/platform_error.hpp"
#include "host/png_file.hpp"

namespace fx {

void Machine::SaveScreenFiles() {
  const std::string png_name = program_name_ + ".png";
  const std::vector<PngText> text = PictureText(program_name_, command_line.screen, console.answers(),
                                                 command_line.precision, command_line.bands);
  if (screen.standard_size()) {
    // The machine's screen makes a small PNG: it is encoded on a thread of
    // its own while the plane files are written, and written after them as
    // before, the same bytes, the file created first as before. Where no
    // thread can be started, it is encoded here when it is needed.
    auto png = std::async(std::launch::async | std::launch::deferred,
                          [&] { return PngFileBytes(screen, text); });
    SaveAllPlanes(screen);
    AtomicFile file(png_name);
    file.Write(png.get());
    file.Commit();
    return;
  }
  console.Flush();
  std::fprintf(stderr, "%s: no plane files: they hold a %d x %d screen, not %d x %d\n",
               program_name_.c_str(), kScreenWidth, kScreenHeight, screen.width(), screen.height());
  SaveScreenPng(png_name, screen, text);
}

std::optional<WindowInput> Machine::WaitForKeyOrRequest() {
  if (!live_) {
    console.WaitForKey();
    return std::nullopt;
  }
  for (;;) {
    if (console.WaitForKey()) return std::nullopt;
    // Notches of the wheel still coming join the one held.
    while (!live_->WheelSettled()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      live_->Idle();
      CheckBreak();
    }
    if (std::optional<WindowInput> request = live_->TakeRequest()) return request;
  }
}

namespace {

int Report(const char* name, const char* message, bool at_terminal) {
  std::fflush(stdout);
  if (at_terminal) std::fputc('\n', stdout), std::fflush(stdout);  // off the counter's line
  std::fprintf(stderr, "%s: %s\n", name, message);
  return kExitError;
}

}  // namespace

int RunProgram(const ProgramInfo& program, int argc, const char* const* argv, void (*body)(Machine&)) {
  const ParsedArguments arguments = ParseArguments(program, argc, argv);
  if (!arguments.run) return arguments.exit_status;
  const char* name = program.name;
  InstallEndSignals();  // before any thread starts
  InstallBreakKey();
  bool at_terminal = false;
  try {
    Machine machine(name);
    machine.command_line = *arguments.run;
    if (const auto& size = machine.command_line.screen) machine.screen = GraphicsScreen(size->width, size->height);
    at_terminal = machine.console.output_is_terminal();
    if (at_terminal) {  // the screen in a window, if any
      machine.AttachDisplay(OpenDisplay(name, machine.screen.width(), machine.screen.height()));
    }
    body(machine);
    machine.console.Flush();
    return 0;
  } catch (const PlatformError& e) {
    Report(name, e.what(), at_terminal);
    return e.kind() == ErrorKind::Break ? kExitBreak : kExitError;
  } catch (const std::bad_alloc&) {
    return Report(name, "Out of memory", at_terminal);
  } catch (const std::exception& e) {
    return Report(name, e.what(), at_terminal);
  }
}

}  // namespace fx
