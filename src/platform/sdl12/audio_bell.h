#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "console/bell.h"

// The bell's tone through SDL audio. The audio device is opened the first
// time the bell sounds, so that a game that never rings it starts no audio
// thread; with no device (a server, Xvfb, SDL_AUDIODRIVER=dummy) the bell
// stays silent and says nothing. sound() is called on the program thread,
// close() on the host thread once the program thread has ended.
class AudioBell : public Bell {
  public:
    AudioBell() = default;
    ~AudioBell() override;
    AudioBell(const AudioBell&) = delete;
    AudioBell& operator=(const AudioBell&) = delete;

    void sound(const Tone& tone) override;
    // Closes the device and the audio subsystem, before SDL_Quit.
    void close();

  private:
    enum class State { kNotOpened, kOpen, kUnavailable };

    bool open();
    static void fill_audio(void* bell, uint8_t* stream, int length);

    std::mutex open_mutex_;
    State state_ = State::kNotOpened;
    // The samples still to play; the audio thread takes them from here.
    std::mutex samples_mutex_;
    std::vector<int16_t> samples_;
    size_t played_ = 0;
};
