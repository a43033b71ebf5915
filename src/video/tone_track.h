#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "console/bell.h"

// The sound of a replay: silence, and each tone of the bell from the moment
// it sounds, with the samples the desktop plays (tone_samples). As on the
// desktop, a tone that sounds while another still plays cuts it off. The
// track is taken as the video goes; only the tones not yet over are kept.
class ToneTrack : public Bell {
  public:
    // now: the time of the replay in nanoseconds.
    ToneTrack(std::function<int64_t()> now, int sample_rate);

    void sound(const Tone& tone) override;
    // Appends the track's samples from the last one taken up to (not
    // including) sample `end` to out.
    void take_until(int64_t end, std::vector<int16_t>& out);

    int sample_rate() const { return sample_rate_; }
    // The sample at a time, rounded down.
    int64_t sample_at(int64_t ns) const { return ns * sample_rate_ / 1'000'000'000; }

  private:
    struct Sounding {
        int64_t start;
        std::vector<int16_t> samples;
        int64_t end() const { return start + static_cast<int64_t>(samples.size()); }
    };

    std::function<int64_t()> now_;
    int sample_rate_;
    std::deque<Sounding> tones_;
    int64_t taken_ = 0;
};
