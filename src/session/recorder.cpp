// Writing a session down as the program thread takes its input.
#include "session/recorder.h"

#include <algorithm>
#include <cstdio>

namespace {

// The character of Enter, which ends every typed answer.
constexpr uint8_t kEnterCharacter = 13;

}  // namespace

Recorder::Recorder(Console& console, RecordingFile& file, OutcomeReader outcome)
    : console_(console), file_(file), outcome_(std::move(outcome)) {
    console_.alarm_step = kLastRecordedStep;
}

double Recorder::timer_read(double seconds) {
    // The reader refuses a second seed line, so just the first timer reading is written; later
    // ones pass through.
    if (!seeded_) {
        seeded_ = true;
        file_.write(seed_line(seconds));
    }
    return seconds;
}

void Recorder::write_event(const RecordedEvent& event) {
    // Must run before last_ is overwritten: entries at steps 7, 7, 8 give the counts 1, 2, 1.
    // RecordingReader::take_event counts the same way, so what is written stays within its limits.
    entries_at_last_step_ = event.at.step == last_.step ? entries_at_last_step_ + 1 : 1;
    last_ = event.at;
    // The entry that breaks a limit is dropped and an end line takes its place.
    if (entries_at_last_step_ > kMostKeysAtOneStep || ++entries_ > kMostEntries) {
        end_recording_here();
        return;
    }
    file_.write(event_line(event));
}

void Recorder::end_recording_here() {
    over_ = true;
    if (file_.write(end_line({console_.position, false}))) {
        std::fprintf(stderr,
                     "boxing: the game has gone on longer than a recording holds; the rest "
                     "of it is not recorded\n");
    }
}

std::optional<KeyEntry> Recorder::key_taken(std::optional<KeyEntry> entry) {
    const uint32_t now = console_.clock.ticks();
    const uint32_t ms = since_.elapsed(console_.position.step, now);
    if (entry && !over_) {
        if (entry->character == kEnterCharacter) {
            // The difficulty typed and entered: a game has begun.
            file_.game_begun();
        }
        since_.restart(now);
        RecordedEvent event;
        event.kind = RecordedEvent::Kind::kKey;
        event.at = console_.position;
        event.key = *entry;
        event.ms = std::min(ms, kLongestRecordedPause);
        write_event(event);
    }
    return entry;
}

bool Recorder::wait_ended_by_key(bool timed, bool key_down, uint32_t waited_ms) {
    if (key_down && !over_) {
        RecordedEvent event;
        event.kind = RecordedEvent::Kind::kWait;
        event.at = console_.position;
        event.timed = timed;
        event.ms = std::min(waited_ms, kLongestRecordedPause);
        write_event(event);
    }
    return key_down;
}

void Recorder::step_reached() {
    if (!over_) {
        end_recording_here();
    }
}

void Recorder::game_over() {
    if (over_) {
        return;
    }
    // The outcome and end lines go out in one write. outcome_ has to give at least one line, since
    // the reader rejects "end game-over" without an outcome before it.
    std::string lines;
    for (const std::string& line : outcome_()) {
        lines += outcome_line(line);
    }
    file_.write(lines + end_line({console_.position, true}));
    over_ = true;
}

void Recorder::program_stopping() {
    if (!over_) {
        // Skipped after game_over or a full recording, as either has already written the end line.
        over_ = true;
        file_.write(end_line({console_.position, false}));
    }
}
