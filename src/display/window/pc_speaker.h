// SPDX-License-Identifier: GPL-2.0-or-later
// The bell as the PC speaker sounded it (screen/speaker_bell.h), queued on SDL's audio. Without an
// audio device the bell is silent.
#pragma once

#include <SDL2/SDL_audio.h>

namespace zorblane {

struct SdlLibrary;

class PcSpeaker {
  public:
    explicit PcSpeaker(const SdlLibrary& sdl);
    ~PcSpeaker();
    PcSpeaker(const PcSpeaker&) = delete;
    PcSpeaker& operator=(const PcSpeaker&) = delete;

    void beep();
    bool available() const { return device_ != 0; }

  private:
    const SdlLibrary& sdl_;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
};

}  // namespace zorblane
