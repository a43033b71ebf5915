#include "present/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr Tone kBellTone{783.99, 200};

// The times (in samples) where the wave crosses zero upwards or downwards,
// found between neighbours of opposite signs.
std::vector<double> zero_crossings(const std::vector<int16_t>& samples) {
    std::vector<double> crossings;
    for (size_t i = 1; i < samples.size(); ++i) {
        const double before = samples[i - 1];
        const double after = samples[i];
        if ((before < 0 && after >= 0) || (before > 0 && after <= 0)) {
            crossings.push_back(static_cast<double>(i - 1) + before / (before - after));
        }
    }
    return crossings;
}

int peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int highest = 0;
    for (size_t i = from; i < to; ++i) {
        highest = std::max(highest, std::abs(static_cast<int>(samples[i])));
    }
    return highest;
}

TEST(Tone, PitchDurationAndLevel) {
    const std::vector<int16_t> samples = tone_samples(kBellTone, kToneSampleRate);
    const double seconds = static_cast<double>(samples.size()) / kToneSampleRate;
    EXPECT_NEAR(seconds, 0.2, 0.005);

    const std::vector<double> crossings = zero_crossings(samples);
    ASSERT_GT(crossings.size(), 100u);
    const double half_periods = static_cast<double>(crossings.size() - 1);
    const double frequency =
        half_periods / 2.0 / ((crossings.back() - crossings.front()) / kToneSampleRate);
    EXPECT_NEAR(frequency, 783.99, 783.99 * 0.005);

    // A moderate level: the steady part reaches a quarter of full scale.
    const int highest = peak(samples, 0, samples.size());
    EXPECT_LE(highest, kTonePeak);
    EXPECT_GE(highest, kTonePeak * 99 / 100);
}

TEST(Tone, FadesInAndOutWithoutAClick) {
    const std::vector<int16_t> samples = tone_samples(kBellTone, kToneSampleRate);
    const size_t fade = kToneSampleRate * kToneFadeMs / 1000;
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    // The first and last millisecond stay far below the steady level...
    const size_t millisecond = kToneSampleRate / 1000;
    EXPECT_LT(peak(samples, 0, millisecond), kTonePeak / 10);
    EXPECT_LT(peak(samples, samples.size() - millisecond, samples.size()), kTonePeak / 10);
    // ...and no step between neighbours at the ends is larger than the
    // steady wave's.
    int largest_step = 0;
    for (size_t i = fade; i + 1 < samples.size() - fade; ++i) {
        largest_step = std::max(largest_step, std::abs(samples[i + 1] - samples[i]));
    }
    for (size_t i = 0; i < fade; ++i) {
        EXPECT_LE(std::abs(samples[i + 1] - samples[i]), largest_step) << i;
        const size_t end = samples.size() - 1 - i;
        EXPECT_LE(std::abs(samples[end] - samples[end - 1]), largest_step) << end;
    }
}

TEST(Tone, OtherRatesAndLengths) {
    EXPECT_EQ(tone_samples({440.0, 100}, 44100).size(), 4410u);
    EXPECT_TRUE(tone_samples({440.0, 0}, 48000).empty());
    // Shorter than two fades: still silent at both ends.
    const std::vector<int16_t> blip = tone_samples({440.0, 4}, 48000);
    ASSERT_EQ(blip.size(), 192u);
    EXPECT_EQ(blip.front(), 0);
    EXPECT_EQ(blip.back(), 0);
}

}  // namespace
