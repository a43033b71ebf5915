#include "session/recorder.h"

double Recorder::timer_read(double seconds) {
    if (!seeded_) {
        seeded_ = true;
        file_.write(seed_line(seconds));
    }
    return seconds;
}

std::optional<KeyEntry> Recorder::key_taken(std::optional<KeyEntry> entry) {
    const uint32_t now = console_.clock.ticks();
    const uint32_t ms = since_.elapsed(console_.position.step, now);
    if (entry && !over_) {
        since_.restart(now);
        RecordedEvent event;
        event.kind = RecordedEvent::Kind::kKey;
        event.at = console_.position;
        event.key = *entry;
        event.ms = ms;
        file_.write(event_line(event));
    }
    return entry;
}

bool Recorder::wait_ended_by_key(bool timed, bool key_down, uint32_t waited_ms) {
    if (key_down && !over_) {
        RecordedEvent event;
        event.kind = RecordedEvent::Kind::kWait;
        event.at = console_.position;
        event.timed = timed;
        event.ms = waited_ms;
        file_.write(event_line(event));
    }
    return key_down;
}

void Recorder::game_over() {
    std::string lines;
    for (const std::string& line : outcome_()) {
        lines += outcome_line(line);
    }
    file_.write(lines + end_line({console_.position, true}));
    over_ = true;
}

void Recorder::program_stopping() {
    if (!over_) {
        over_ = true;
        file_.write(end_line({console_.position, false}));
    }
}
