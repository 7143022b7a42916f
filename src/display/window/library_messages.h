// SPDX-License-Identifier: GPL-2.0-or-later
// What SDL and the libraries it loads would print on the terminal the program was started from:
// ALSA's dozen lines on a machine without a sound card, libwayland's and Mesa's on a failed
// start, SDL's own log. None of it is for the person at the terminal; the window says what
// matters itself.
#pragma once

namespace zorblane {

struct SdlLibrary;

// While one lives, the process's standard error goes to /dev/null. For the start-up calls into
// SDL only, which run before the program writes anything of its own there.
class StandardErrorSilenced {
  public:
    StandardErrorSilenced();
    ~StandardErrorSilenced();
    StandardErrorSilenced(const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

  private:
    int saved_ = -1;
};

// ALSA's messages and SDL's log go nowhere from now on, for the whole run: ALSA also speaks while
// the sound plays ("underrun occurred"), from SDL's audio thread.
void silence_library_messages(const SdlLibrary& sdl);

}  // namespace zorblane
