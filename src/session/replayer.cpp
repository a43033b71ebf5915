// Playing a recording back through the script's input door.
#include "session/replayer.h"

#include <algorithm>
#include <limits>

#include "console/checkpoint.h"
#include "host/terminal_text.h"

namespace {

// Milliseconds of polling at one step with no recorded key due there: a poll at exactly 1000 still
// just gets no key, one at 1001 is a divergence.
constexpr uint32_t kLongestPollWithoutKey = 1000;

std::string where(const ScriptPosition& at) {
    return "statement " + std::to_string(at.line) + " (step " + std::to_string(at.step) + ")";
}

// Names an entry for a divergence message, so a key of character 13 and scan 28 reads "a key (13,
// 28) after statement 1200 (step 57)".
std::string describe(const RecordedEvent& event) {
    if (event.kind == RecordedEvent::Kind::kKey) {
        return "a key (" + std::to_string(event.key.character) + ", " +
               std::to_string(event.key.scan) + ") after " + where(event.at);
    }
    return std::string(event.timed ? "the end of a timed wait" : "the end of a wait for a key") +
           " after " + where(event.at);
}

}  // namespace

// The first entry is read before the script runs, so that even a recording without events has its
// stopping step set from the start.
Replayer::Replayer(Console& console, RecordingReader& reader, OutcomeReader outcome, Mode mode)
    : console_(console), reader_(reader), outcome_(std::move(outcome)), mode_(mode) {
    read_ahead();
    if (!next_) {
        watch_for_the_end();
    }
}

void Replayer::read_ahead() {
    next_.reset();
    for (;;) {
        Result<RecordingEntry> read = reader_.next();
        if (!read.ok()) {
            // A read the stop cut short is no fault of the file.
            stopped_ = reader_.stopped();
            if (!stopped_) {
                unreadable_ = read.failure();
            }
            return;
        }
        const RecordingEntry& entry = read.value();
        switch (entry.kind) {
            case RecordingEntry::Kind::kEvent:
                next_ = entry.event;
                return;
            case RecordingEntry::Kind::kOutcome:
                recorded_outcome_.push_back(entry.outcome);
                break;
            case RecordingEntry::Kind::kEnd:
                end_ = entry.end;
                return;
            case RecordingEntry::Kind::kFileEnd:
                return;
        }
    }
}

void Replayer::stop_if_unreadable() {
    if (stopped_) {
        // The program's stop is under way: the host (or, headless, the
        // machine) orders it.
        console_.flags.exit_requested.store(1);
        stop_program_thread(console_);
    }
    if (unreadable_) {
        finish(ReplayVerdict::Kind::kUnreadable, unreadable_->message);
    }
}

// The clock's own value is ignored. The recorded seed takes its place, as the script's later
// course depends on it.
double Replayer::timer_read(double) {
    stop_if_unreadable();
    if (!reader_.seed()) {
        finish(ReplayVerdict::Kind::kRecordingEnds);
    }
    return *reader_.seed();
}

// In a window this does nothing, and the caller is refused until real time has caught up.
// Headless, a key recorded at 250 ms and asked for at 0 moves the clock by 250, so the next poll
// at that step finds it due.
void Replayer::pass_over(uint32_t waited_ms, uint32_t recorded_ms) {
    if (mode_ == Mode::kHeadless && waited_ms < recorded_ms) {
        console_.clock.delay(recorded_ms - waited_ms);
    }
}

const RecordedEvent* Replayer::event_of_this_step() {
    stop_if_unreadable();
    const ScriptPosition& at = console_.position;
    if (!next_) {
        const std::optional<RecordedEnd>& end = end_;
        // With a stop recorded at step 900, a request at 899 gets null and the script plays on,
        // while one at 900 ends the replay. After a finished game's end line null is returned at
        // any step, and the alarm or game_over() decides.
        if (!end || (!end->game_over && at.step >= end->at.step)) {
            finish(ReplayVerdict::Kind::kRecordingEnds);
        }
        return nullptr;
    }
    const RecordedEvent& event = *next_;
    // Entries come in step order, so one for step 120 can no longer be met once the script is at
    // 121. At 119 it simply stays in next_.
    if (event.at.step < at.step) {
        diverge("the recording has " + describe(event) + ", which the game passed by");
    }
    if (event.at.step > at.step) {
        return nullptr;
    }
    // The same step count at another statement means that the script branched differently on its
    // way here.
    if (event.at.line != at.line) {
        diverge("the recording has " + describe(event));
    }
    return &event;
}

void Replayer::consume() {
    read_ahead();
    if (!next_) {
        watch_for_the_end();
    }
}

void Replayer::watch_for_the_end() {
    const std::optional<RecordedEnd>& end = end_;
    if (!end) {
        return;
    }
    // A stopped session ends at its last step (or, when its last key came
    // there, once the statement that took it is done); a finished game's
    // script never passes a checkpoint after its end_program.
    const uint64_t last = end->game_over ? end->at.step + 1 : end->at.step;
    // A game finished at step 500 sets the alarm to 501, a session stopped there to 500. If the
    // stopped session's last key was also taken at step 500, the script is already there and the
    // alarm moves to 501.
    console_.alarm_step = std::max(last, console_.position.step + 1);
}

std::optional<KeyEntry> Replayer::key_taken(std::optional<KeyEntry> entry) {
    if (over_) {
        return entry;  // the game is over: "Press any key to continue" is the viewer's
    }
    const uint32_t now = console_.clock.ticks();
    // Asked on every poll, before the event is looked at, so that the time runs from the script's
    // first request at this step even when no key is due.
    const uint32_t ms = since_.elapsed(console_.position.step, now);
    const RecordedEvent* event = event_of_this_step();
    if (event == nullptr || event->kind != RecordedEvent::Kind::kKey) {
        // Typed input polls for keys without passing a statement: one that
        // has polled this long for a key the recording does not have would
        // poll for ever.
        if (ms > kLongestPollWithoutKey) {
            diverge("the game waits for a key, which the recording does not press");
        }
        return std::nullopt;
    }
    if (ms < event->ms) {
        pass_over(ms, event->ms);
        return std::nullopt;
    }
    // The next key at this step is timed from this one: keys recorded with 300 and 200 ms come 300
    // and 500 ms after the first request.
    since_.restart(now);
    // Copied before consume(), which resets next_, the entry that event points into.
    const KeyEntry key = event->key;
    consume();
    return key;
}

// Returning false lets the wait go on. The real key state is ignored, and a recorded wait of the
// other sort counts as no entry for this one.
bool Replayer::wait_ended_by_key(bool timed, bool, uint32_t waited_ms) {
    const RecordedEvent* event = event_of_this_step();
    if (event != nullptr && event->kind == RecordedEvent::Kind::kWait && event->timed == timed) {
        if (waited_ms < event->ms) {
            pass_over(waited_ms, event->ms);
            return false;
        }
        consume();
        return true;
    }
    if (!timed) {
        // The stop ends a wait too: a session closed during this one stopped
        // at the checkpoint right after it.
        const std::optional<RecordedEnd>& end = end_;
        // For a wait at step 41 a stop recorded at 42 ends the replay normally. One recorded at 50
        // is a divergence, since the recorded script got past this wait and nothing here says how.
        if (!next_ && end && !end->game_over && end->at.step == console_.position.step + 1) {
            finish(ReplayVerdict::Kind::kRecordingEnds);
        }
        diverge("the game waits for a key, which the recording does not press");
    }
    return false;  // a timed wait the player let run out
}

// Relies on end_ being set: watch_for_the_end() arms the alarm only once the end line is known.
void Replayer::step_reached() {
    console_.alarm_step = std::numeric_limits<uint64_t>::max();
    const RecordedEnd& end = *end_;
    if (end.game_over) {
        diverge("the game goes on past " + where(end.at) + ", where the recorded one ended");
    }
    // Lines are compared only at the recorded step itself. When the alarm was moved one step on,
    // the script is rightly at another statement.
    if (end.at.step == console_.position.step && end.at.line != console_.position.line) {
        diverge("the recording ends after " + where(end.at));
    }
    finish(ReplayVerdict::Kind::kRecordingEnds);
}

void Replayer::game_over() {
    stop_if_unreadable();
    const std::optional<RecordedEnd>& end = end_;
    if (!next_ && !end) {
        finish(ReplayVerdict::Kind::kRecordingEnds);
    }
    // Taken before the checks, so that a divergence found below is still reported with the
    // replay's own outcome.
    verdict_.outcome = outcome_();
    if (next_) {
        diverge("the game is over, but the recording has " + describe(*next_));
    }
    // end_ is set here, as the two checks on next_ above have ended every other case.
    if (!end->game_over || end->at.step != console_.position.step ||
        end->at.line != console_.position.line) {
        diverge("the game is over, but the recording ends after " + where(end->at));
    }
    if (verdict_.outcome != recorded_outcome_) {
        diverge("the outcome differs from the recorded one");
    }
    if (mode_ == Mode::kHeadless) {
        finish(ReplayVerdict::Kind::kMatched);
    }
    // In a window the script runs on, so the verdict is set without finish(), which would stop it.
    // From here key_taken() passes the viewer's keys through.
    over_ = true;
    verdict_.kind = ReplayVerdict::Kind::kMatched;
    verdict_.at = console_.position;
}

void Replayer::program_stopping() {
    // A verdict already reached stays: closing the window after a match does not turn it into a
    // stop.
    if (verdict_.kind == ReplayVerdict::Kind::kPlaying) {
        verdict_.kind = ReplayVerdict::Kind::kStoppedByViewer;
        verdict_.at = console_.position;
    }
}

void Replayer::finish(ReplayVerdict::Kind kind, std::string detail) {
    verdict_.kind = kind;
    // Where a recording that ends early ends is its own to say; a crash
    // leaves no end line, and the replay stops after its last entry.
    const bool recorded_end = kind == ReplayVerdict::Kind::kRecordingEnds && end_;
    verdict_.at = recorded_end ? end_->at : console_.position;
    verdict_.detail = std::move(detail);
    // Must not return: callers use optionals such as end_ and the seed right after a check that
    // ends here.
    console_.flags.exit_requested.store(1);
    stop_program_thread(console_);
}

// A replay that ended early or was stopped by the viewer leaves 0, as nothing in it contradicted
// the recording.
int replay_exit_code(const ReplayVerdict& verdict) {
    switch (verdict.kind) {
        case ReplayVerdict::Kind::kDiverged:
            return kReplayDiverged;
        case ReplayVerdict::Kind::kUnreadable:
            return kBadRecording;
        case ReplayVerdict::Kind::kRecordingEnds:
        case ReplayVerdict::Kind::kStoppedByViewer:
        case ReplayVerdict::Kind::kPlaying:
        case ReplayVerdict::Kind::kMatched:
            break;
    }
    return 0;
}

void report_replay(const ReplayVerdict& verdict, const std::string& name, std::FILE* out,
                   std::FILE* err) {
    for (const std::string& line : verdict.outcome) {
        std::fprintf(out, "%s\n", printable(line).c_str());
    }
    switch (verdict.kind) {
        case ReplayVerdict::Kind::kDiverged:
            // Flushed first, so that the outcome lines come before the message when both streams
            // go to one place.
            std::fflush(out);
            std::fprintf(err, "boxing: %s: replay diverged at statement %u: %s\n",
                         printable(name).c_str(), verdict.at.line, verdict.detail.c_str());
            break;
        case ReplayVerdict::Kind::kUnreadable:
            std::fflush(out);
            // No name is added, as the reader's failures already begin with the file's name and
            // line.
            std::fprintf(err, "boxing: %s\n", verdict.detail.c_str());
            break;
        case ReplayVerdict::Kind::kRecordingEnds:
            std::fprintf(out, "the recording ends at %s, before the game's end\n",
                         where(verdict.at).c_str());
            break;
        case ReplayVerdict::Kind::kStoppedByViewer:
            std::fprintf(out, "the replay was stopped at %s\n", where(verdict.at).c_str());
            break;
        case ReplayVerdict::Kind::kPlaying:
        case ReplayVerdict::Kind::kMatched:
            break;
    }
}
