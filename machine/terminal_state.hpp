#pragma once
// The terminal's settings as they were before the program first changed
// them, put back however the run ends: where the change ends (KeyMode), at
// exit (an error that skips the destructors), and at an end signal
// (platform/end_signals), which may come on another thread: a change and
// the putting back never cross.
#include <termios.h>

namespace fx {

// Puts `settings` into effect on the terminal `fd`, the settings it had
// kept first when this is the first change; false when either fails.
bool ChangeTerminal(int fd, const termios& settings);

// The settings before the first change, in effect again (none made: nothing).
void RestoreTerminal();

}  // namespace fx
