#pragma once
// The stand-in for the old machine: its devices, each in a file of its own.
//   graphics_screen  the 640 x 400 screen of 16 colours (or one of another
//                    size), as four bit planes
//   plane_file       the screen's planes saved as files
//   png_file         the screen saved as a picture for an ordinary viewer
//   text_console     the text screen, the prompts and the keyboard
//   input_stream     keys and lines from standard input; the terminal's key mode
//   terminal_state   the terminal's settings, put back however a run ends
//   print_using      numbers through a picture
//   number_text      typed numbers
//   read_clock       the time of day
//   break_key        Ctrl-C
//   checked_grid     arrays whose indices are checked
//   arith            16-bit integers and single reals with extended intermediates
//   platform_error   the run-time errors
//   end_signals      SIGTERM, SIGHUP, SIGQUIT: what was changed put back first
//   display          host drivers: a window onto the screen (or none)
//   live_screen      the screen shown live in that window while a program runs
#include <memory>
#include <optional>
#include <string>

#include "platform/command_line.hpp"
#include "host/display.hpp"
#include "machine/graphics_screen.hpp"
#include "host/live_screen.hpp"
#include "machine/text_console.hpp"

namespace fx {

class Machine {
 public:
  explicit Machine(std::string program_name, int in_fd = 0, std::FILE* out = stdout)
      : program_name_(std::move(program_name)), console(in_fd, out) {}

  void SetGraphicsMode() { screen.SetGraphicsMode(); }
  // Text cleared (cursor home) and every pixel colour 0.
  void ClearScreen() {
    console.ClearText();
    screen.ClearGraphics();
  }
  // The files a finished picture leaves: the four plane files (of a 640 x 400
  // screen only; for another size one line on standard error says why there
  // are none), then the screen as "<program>.png" for an ordinary viewer,
  // with the run's program, screen size and answers in its text.
  void SaveScreenFiles();

  const std::string& program_name() const { return program_name_; }

  // The console's wait for the key that ends a picture, which a request
  // held by the window (LiveScreen's) ends too: that request, or nothing
  // for the key.
  std::optional<WindowInput> WaitForKeyOrRequest();

  // The window the screen is shown in while the program runs; nullptr
  // when it runs headless.
  LiveScreen* window() { return live_.get(); }

  // Shows the screen through `display` while the program runs; the null
  // display leaves the machine headless.
  void AttachDisplay(std::unique_ptr<Display> display) {
    live_.reset();
    if (display && display->shows()) {
      live_ = std::make_unique<LiveScreen>(std::move(display), screen, console, program_name_);
    }
  }

 private:
  std::string program_name_;

 public:
  // The options of the picture being drawn: those the program was run
  // with, until the window asks for a picture with others; its files
  // record them.
  CommandLine command_line;
  GraphicsScreen screen;
  TextConsole console;

 private:
  std::unique_ptr<LiveScreen> live_;  // declared last: gone before the screen and console
};

// Reads the program's arguments, runs its body on a new machine and turns a
// run-time error into a message on standard error ("name: message") and the
// exit status. Arguments the program does not take end it with status 2
// before anything is drawn or written.
int RunProgram(const ProgramInfo& program, int argc, const char* const* argv, void (*body)(Machine&));

}  // namespace fx
