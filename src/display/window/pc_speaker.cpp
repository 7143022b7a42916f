// SPDX-License-Identifier: GPL-2.0-or-later
// A square-wave beep through SDL audio.
#include "display/window/pc_speaker.h"

#include <vector>

#include "display/window/sdl_library.h"
#include "screen/speaker_bell.h"

namespace zorblane {
namespace {

constexpr Sint16 amplitude = 4000;

}  // namespace

PcSpeaker::PcSpeaker(const SdlLibrary& sdl) : sdl_(sdl) {
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // Zeroed, so the callback stays null, which makes SDL open a device fed through QueueAudio.
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    // One channel of 16-bit samples is what lets beep count bytes as samples times sizeof(Sint16).
    wanted.channels = 1;
    wanted.samples = 1024;
    SDL_AudioSpec got{};
    device_ = sdl.OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device_ == 0) {
        // Undoes the InitSubSystem above; the destructor skips its own quit while device_ is 0.
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    rate_ = got.freq;
    // SDL opens devices paused; without this, queued beeps would never sound.
    sdl.PauseAudioDevice(device_, 0);
}

PcSpeaker::~PcSpeaker() {
    const SdlLibrary& sdl = sdl_;
    if (device_ != 0) {
        sdl.CloseAudioDevice(device_);
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void PcSpeaker::beep() {
    const SdlLibrary& sdl = sdl_;
    if (device_ == 0) return;
    // Beeps in quick succession queue up, but never more than a second of them.
    if (sdl.GetQueuedAudioSize(device_) > static_cast<Uint32>(rate_) * sizeof(Sint16)) return;
    const int samples = static_cast<int>(rate_ * bell_seconds);
    std::vector<Sint16> wave(static_cast<std::size_t>(samples));
    const double half_period = rate_ / bell_hertz / 2.0;
    for (int i = 0; i < samples; ++i) {
        // The truncated quotient counts half periods, odd ones high: at 22.05 samples each, 0-22
        // are low, 23-44 high, so fractions don't add up to drift.
        wave[static_cast<std::size_t>(i)] =
            static_cast<int>(i / half_period) % 2 ? amplitude : -amplitude;
    }
    // SDL copies the samples, so wave may go at return.
    sdl.QueueAudio(device_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(Sint16)));
}

}  // namespace zorblane
