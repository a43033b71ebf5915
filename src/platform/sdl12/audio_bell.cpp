// The bell's tone through SDL audio, opened at its first use.
#include "platform/sdl12/audio_bell.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "present/tone.h"

namespace {

constexpr Uint16 kBufferSamples = 512;  // about 11 ms at 48 kHz

extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA writes a screenful of its own errors while SDL
// looks for a device; SDL's answer (no device) is all the program needs, so
// ALSA's messages are turned off when the library is there.
void quiet_alsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) {
        return;
    }
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) {
        set_handler(&ignore_alsa_message);
    }
    // The library stays loaded: SDL uses the same copy, with the handler set.
}

}  // namespace

AudioBell::~AudioBell() {
    close();
}

void AudioBell::sound(const Tone& tone) {
    std::lock_guard<std::mutex> lock(open_mutex_);
    if (state_ == State::kNotOpened) {
        state_ = open() ? State::kOpen : State::kUnavailable;
    }
    if (state_ != State::kOpen) {
        return;
    }
    std::vector<int16_t> samples = tone_samples(tone, kToneSampleRate);
    std::lock_guard<std::mutex> samples_lock(samples_mutex_);
    samples_ = std::move(samples);
    played_ = 0;
}

void AudioBell::close() {
    std::lock_guard<std::mutex> lock(open_mutex_);
    if (state_ == State::kOpen) {
        SDL_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    state_ = State::kNotOpened;
}

bool AudioBell::open() {
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kToneSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = &AudioBell::fill_audio;
    wanted.userdata = this;
    // No format asked back: SDL converts from this one to the device's.
    if (SDL_OpenAudio(&wanted, nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudio(0);
    return true;
}

void AudioBell::fill_audio(void* data, uint8_t* stream, int length) {
    AudioBell& bell = *static_cast<AudioBell*>(data);
    const size_t wanted = static_cast<size_t>(length) / sizeof(int16_t);
    size_t copied = 0;
    {
        std::lock_guard<std::mutex> lock(bell.samples_mutex_);
        copied = std::min(wanted, bell.samples_.size() - bell.played_);
        if (copied > 0) {
            std::memcpy(stream, bell.samples_.data() + bell.played_, copied * sizeof(int16_t));
            bell.played_ += copied;
        }
    }
    // Silence after the tone.
    const size_t copied_bytes = copied * sizeof(int16_t);
    std::memset(stream + copied_bytes, 0, static_cast<size_t>(length) - copied_bytes);
}
