// The bell's tone as audio samples.
#include "present/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Computes each sample on its own from its index: a sine scaled by kTonePeak and by a level that
// rises from 0 at the first sample and falls back to 0 at the last.
std::vector<int16_t> tone_samples(const Tone& tone, int sample_rate) {
    const auto count = static_cast<size_t>(
        std::llround(static_cast<double>(tone.duration_ms) * sample_rate / 1000.0));
    // 100 ms at 48000 gives 4800 samples and a fade of min(2400, 240) = 240. Half the count is the
    // limit, so that in a very short tone the two fades don't overlap.
    const size_t fade = std::min(count / 2, static_cast<size_t>(sample_rate) * kToneFadeMs / 1000);
    const double step = 2.0 * std::numbers::pi * tone.frequency_hz / sample_rate;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        // A raised-cosine envelope over the first and the last `fade` samples.
        const size_t from_edge = std::min(i, count - 1 - i);
        double level = 1.0;
        if (from_edge < fade) {
            level = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(from_edge) / fade);
        }
        samples[i] = static_cast<int16_t>(
            std::lround(kTonePeak * level * std::sin(step * static_cast<double>(i))));
    }
    return samples;
}
