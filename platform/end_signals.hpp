#pragma once
// The signals that end a run from outside: SIGTERM, SIGHUP (the terminal
// gone) and SIGQUIT (Ctrl-\). A program ended by one first puts back what it
// changed outside itself (the terminal's settings, its temporary files) and
// then ends by that signal, as it would have without any of this, so that
// whoever sent it sees it in the status; SIGQUIT leaves no core file, since
// the quit key is a user's way to stop, not a fault to look into. Ctrl-C is
// not one of them: it is the break key (machine/break_key).
#include <sys/types.h>

namespace fx {

// Takes the three signals on a thread of their own from now on. Called
// before the program starts any other thread: every thread started later
// leaves the signals to that one, so that what is put back is guarded by
// ordinary locks and never met half-changed.
void InstallEndSignals();

// `action` runs before the program ends by one of the signals, on the
// signals' thread, after every action added before it. An action takes the
// lock of what it puts back and keeps it: the program is about to end.
void AtEndSignal(void (*action)());

// fork() for a program that starts another and waits for it (replay): in
// the parent the three signals are passed on to the child from then on,
// rather than ending the parent, so that the child ends as it would alone
// and the parent can tell how; the child starts with them as they were.
pid_t ForkPassingEndSignals();

}  // namespace fx
