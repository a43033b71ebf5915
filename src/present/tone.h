#pragma once

#include <cstdint>
#include <vector>

#include "console/bell.h"

// The bell's tone as audio: a sine wave at a moderate level, faded in and out
// over a few milliseconds so that it starts and ends without a click.
constexpr int kToneSampleRate = 48000;
constexpr int16_t kTonePeak = 8192;  // a quarter of full scale
constexpr int kToneFadeMs = 5;

// The tone's signed 16-bit mono samples at sample_rate samples a second.
std::vector<int16_t> tone_samples(const Tone& tone, int sample_rate);
