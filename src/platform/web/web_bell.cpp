// The bell's tone through the page's Web Audio.
#include "platform/web/web_bell.h"

#include <emscripten.h>

#include "present/tone.h"

// Queues the samples after whatever the page's audio still has to play.
// clang-format off
EM_JS(void, play_samples, (const int16_t* samples, int count, int rate), {
    const audio = Module.audio;
    if (!audio || count <= 0) {
        // createBuffer refuses a length of zero, so an empty tone ends here and audioEnd stays as
        // it was.
        return;
    }
    const buffer = audio.createBuffer(1, count, rate);
    const channel = buffer.getChannelData(0);
    const first = samples >> 1;
    for (let index = 0; index < count; index++) {
        // HEAP16 counts in samples, hence the halved byte address. The division gives Web Audio's
        // range: -32768 becomes -1, 16384 becomes 0.5.
        channel[index] = HEAP16[first + index] / 32768;
    }
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    const start = Math.max(audio.currentTime, Module.audioEnd || 0);
    source.start(start);
    Module.audioEnd = start + count / rate;
});
// clang-format on

void WebBell::sound(const Tone& tone) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(tone);
}

void WebBell::play_pending() {
    std::vector<Tone> tones;
    {
        // Held for the swap alone, so sound() need not wait while samples are made; a tone added
        // later is left for the next call.
        std::lock_guard<std::mutex> lock(mutex_);
        tones.swap(pending_);
    }
    for (const Tone& tone : tones) {
        const std::vector<int16_t> samples = tone_samples(tone, kToneSampleRate);
        play_samples(samples.data(), static_cast<int>(samples.size()), kToneSampleRate);
    }
}
