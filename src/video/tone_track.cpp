// The bell's tones laid on a track of silence.
#include "video/tone_track.h"

#include <algorithm>

#include "present/tone.h"

ToneTrack::ToneTrack(std::function<int64_t()> now, int sample_rate)
    : now_(std::move(now)), sample_rate_(sample_rate) {}

void ToneTrack::sound(const Tone& tone) {
    // Never before what is taken already: the track cannot be changed there.
    const int64_t start = std::max(sample_at(now_()), taken_);
    if (!tones_.empty() && tones_.back().end() > start) {
        Sounding& cut = tones_.back();
        cut.samples.resize(static_cast<size_t>(std::max<int64_t>(start - cut.start, 0)));
    }
    tones_.push_back({start, tone_samples(tone, sample_rate_)});
}

void ToneTrack::take_until(int64_t end, std::vector<int16_t>& out) {
    for (; taken_ < end; ++taken_) {
        while (!tones_.empty() && tones_.front().end() <= taken_) {
            tones_.pop_front();
        }
        int16_t sample = 0;
        if (!tones_.empty() && tones_.front().start <= taken_) {
            sample = tones_.front().samples[static_cast<size_t>(taken_ - tones_.front().start)];
        }
        out.push_back(sample);
    }
}
