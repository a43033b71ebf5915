// The recording's time, and the frames a video takes of it.
#include "video/recording_time.h"

void RecordingTime::sleep_until(Instant deadline) {
    const int64_t target =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    if (target <= ns()) {
        return;
    }
    const int64_t whole_ms = target / 1'000'000 - int64_t{clock_.now};
    below_ms_ = target % 1'000'000;
    if (whole_ms > 0) {
        clock_.delay(static_cast<uint32_t>(whole_ms));
    } else if (clock_.on_delay) {
        // Less than a millisecond: the clock's ticks stay, the time moves.
        clock_.on_delay();
    }
}

int64_t FrameTimes::due_before(int64_t now) const {
    // time_of(k) < now exactly when k * 1e9 / rate <= now - 1.
    const int64_t before = now <= 0 ? 0 : (now - 1) * rate_ / 1'000'000'000 + 1;
    return before > next_ ? before - next_ : 0;
}
