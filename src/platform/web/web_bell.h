#pragma once

#include <mutex>
#include <vector>

#include "console/bell.h"

// The bell's tone through the page's Web Audio. The program thread asks for
// a tone; the host pass plays it on the main thread, where the page's audio
// lives. The page makes its audio at the player's first key or click (a
// browser plays nothing before), so a tone asked for earlier is not heard.
class WebBell : public Bell {
  public:
    void sound(const Tone& tone) override;
    // Main thread: plays the tones asked for since the last call, each after
    // the one before.
    void play_pending();

  private:
    std::mutex mutex_;
    std::vector<Tone> pending_;
};
