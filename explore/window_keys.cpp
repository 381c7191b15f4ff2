/*
 * Turns a key typed in the window into a command, and that command into what the live screen does
 * with the key while a view is drawn or waited on. UseOfKey goes through CommandOfKey, so the two
 * cannot disagree on which keys are commands. The help page is separate text and has to be changed
 * by hand along with the switch.
 */
#include "explore/window_keys.hpp"

namespace fx {

WindowCommand CommandOfKey(const WindowKey& key) {
  switch (key.key) {
    case '\b':
      // Shift is looked at for Backspace alone; the other keys give the same command with or
      // without it.
      return key.shift ? WindowCommand::kForward : WindowCommand::kBack;
    case '+':
    case '=':  // the key of + on the common layouts, with Shift or without
      return WindowCommand::kMoreIterations;
    case '-':
      return WindowCommand::kFewerIterations;
    case ']':
      return WindowCommand::kWiderBands;
    case '[':
      return WindowCommand::kNarrowerBands;
    case 'c':
      return WindowCommand::kTurnColours;
    case 'h':
      return WindowCommand::kKeys;
    default:
      return WindowCommand::kNone;
  }
}

KeyUse UseOfKey(const WindowKey& key) {
  switch (CommandOfKey(key)) {
    case WindowCommand::kNone:
      return KeyUse::kEndsWait;
    case WindowCommand::kTurnColours:
      return KeyUse::kTurnColours;
    case WindowCommand::kKeys:
      return KeyUse::kRequest;
    // A command added to the enum lands here and gives up the view being drawn, unless it gets a
    // case of its own.
    default:
      return KeyUse::kNewPicture;
  }
}

std::string WindowKeysHelp(bool takes_bands) {
  // The std::string is needed because + cannot join two character pointers. takes_bands changes
  // the page only: CommandOfKey maps ] and [ either way.
  return std::string(
             "In the window (keys typed in it):\n"
         "  drag, left button   zoom in to the rectangle\n"
         "  right click         zoom out, twice as wide and high about the point\n"
         "  wheel               zoom in (a notch away) or out (towards) by 2 about the\n"
         "                      point under the pointer; quick notches make one view\n"
         "  Backspace           back to the view before\n"
         "  Shift+Backspace     forward again\n"
         "  + and -             double and halve N, and draw the view again\n") +
         (takes_bands ? "  ] and [             double and halve K of --bands, and draw the view again\n" : "") +
         "  c                   start or stop the colours turning (the files keep theirs)\n"
         "  h                   these keys, on the terminal\n"
         "  any other key       end the program\n"
         "A view too deep for its number format to tell its pixels apart is drawn in\n"
         "the next that can (--precision double, extended, then a number of bits),\n"
         "as its first line says.\n";
}

}  // namespace fx
