// SPDX-License-Identifier: GPL-2.0-or-later
// SIGINT, SIGTERM and SIGHUP held back while recordings are made: the first one is noted, the
// run ends as at the end of input so that every recording is finished under its name, and then
// the program ends of that signal, with its usual status. Ending signals within the moment after
// the first (a repeat, or the copy a process group gets, as timeout(1) sends) count as that one.
// A later one, or SIGQUIT at any time, abandons the recordings: their temporary files are
// removed, one line names what was removed and what is kept (files already complete, the frames
// a folder holds so far), whoever handled the signal before (a terminal session's restore)
// runs, and the program exits with status 1, the status of an incomplete recording.
#pragma once

#include <chrono>
#include <string>

namespace zorblane {

class HeldEndingSignals {
  public:
    // Installs the handlers; a signal ignored by whoever started the program stays ignored.
    HeldEndingSignals();
    // Puts back the handlers found, where they are still these.
    ~HeldEndingSignals();
    HeldEndingSignals(const HeldEndingSignals&) = delete;
    HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;

    // Holds the signals again after someone installed handlers of their own over these (SDL
    // does when a window opens); those then serve a signal that abandons.
    void hold_again();

    // The signal that arrived first, 0 while none has.
    static int received();
};

// The moment after the first ending signal within which further ones count as the same.
inline constexpr std::chrono::milliseconds same_signal_window{100};
// Once an ending signal is held, how long a recording's output (a stalled reader of standard
// output, an encoder that takes nothing) may make no progress before the recording is given up,
// so that the signal ends the run within about a second whatever the output waits on.
inline constexpr std::chrono::milliseconds ending_patience{500};

// A signal's name for a message: "SIGTERM".
std::string signal_name(int signal_number);

// For whoever installs a handler for an ending signal while the signals are held (a terminal
// session): the handler becomes the one a signal that abandons the recordings runs, and the
// hold stays in force. False when the signal is not held; the caller then installs its own.
bool pass_on_held_signal(int signal_number, void (*handler)(int));

// A file under construction that an abandoning signal removes: a path, or a name in a folder
// held open by a descriptor, which must stay open as long as this lives. At most a few dozen are
// kept; further ones are simply not removed by a signal.
class PartialFile {
  public:
    explicit PartialFile(const std::string& path);
    // shown: the destination the file becomes, as messages show it.
    PartialFile(int folder, const std::string& name, const std::string& shown = "");
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

  private:
    int slot_ = -1;
};

// What a recording leaves when a signal abandons it, for the signal's message.
enum class RecordingShape {
    file,    // kept if complete, else removed
    folder,  // the frames so far kept; its timing file removed if unfinished
    stream,  // what went to standard output stays there
};

// A recording the message of an abandoning signal names, while this lives. shown is the
// destination as messages show it; unfinished, the shown name of the partial file whose removal
// means it is incomplete (the file itself, or a folder's timing file). At most 16 are named.
class NamedRecording {
  public:
    NamedRecording(RecordingShape shape, const std::string& shown, const std::string& unfinished);
    ~NamedRecording();
    NamedRecording(const NamedRecording&) = delete;
    NamedRecording& operator=(const NamedRecording&) = delete;

  private:
    int slot_ = -1;
};

// Ends the process of the given signal by its default action. Returns only if that action does
// not end it.
void end_by_signal(int signal_number);

}  // namespace zorblane
