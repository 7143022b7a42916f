// SPDX-License-Identifier: GPL-2.0-or-later
// SIGINT, SIGTERM and SIGHUP held back while recordings are made: the first one is noted, the
// run ends as at the end of input so that every recording is finished under its name, and then
// the program ends of that signal, with its usual status. A second one does not wait: it goes on
// to the handler found (a terminal session's restore) or to the default action.
#pragma once

namespace zorblane {

class HeldEndingSignals {
  public:
    // Installs the handlers; a signal ignored by whoever started the program stays ignored.
    HeldEndingSignals();
    // Puts back the handlers found, where they are still these.
    ~HeldEndingSignals();
    HeldEndingSignals(const HeldEndingSignals&) = delete;
    HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;

    // Holds the signals again after someone installed handlers of their own (a terminal
    // session does when a display opens); those then serve the second signal.
    void hold_again();

    // The signal that arrived first, 0 while none has.
    static int received();
};

// Ends the process of the given signal by its default action. Returns only if that action does
// not end it.
void end_by_signal(int signal_number);

}  // namespace zorblane
