#pragma once
// The keys an exploration reads in the window, what each is for, and the
// page of keys and buttons that `h` prints and --help lists.
#include <string>

#include "host/display.hpp"
#include "host/live_screen.hpp"

namespace fx {

enum class WindowCommand {
  kNone,            // not one of the exploration's keys: it ends the wait
  kBack,            // Backspace: the view before
  kForward,         // Shift+Backspace: the view after
  kMoreIterations,  // +: N doubled
  kFewerIterations, // -: N halved
  kWiderBands,      // ]: K doubled
  kNarrowerBands,   // [: K halved
  kTurnColours,     // c: the colours' turning started or stopped
  kKeys,            // h: this page on the terminal
};

WindowCommand CommandOfKey(const WindowKey& key);

// What the live screen does with a key (host/live_screen.hpp): a command
// that asks for another view gives up a view being drawn; the turning
// starts or stops at once; `h` waits for the picture; every other key ends
// the wait, as before.
KeyUse UseOfKey(const WindowKey& key);

// The keys and buttons, a line each, as `h` prints them and --help lists
// them; those of the bands only for a picture that takes --bands.
std::string WindowKeysHelp(bool takes_bands);

}  // namespace fx
