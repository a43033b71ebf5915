#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/recording.h"
#include "support/memory_file.h"

// A whole recording read back from text through the streaming reader, for
// tests that look at every entry.
struct ReadBack {
    std::string program_version;
    std::optional<double> seed;
    std::vector<RecordedEvent> events;
    std::vector<std::string> outcome;
    std::optional<RecordedEnd> end;
    std::optional<size_t> cut_line;
    std::optional<std::string> error;
};

inline ReadBack read_back(const std::string& text, const std::string& name = "game.rec") {
    RecordingReader reader(memory_file(text), name);
    ReadBack back;
    if (MaybeFailure problem = reader.start()) {
        back.error = problem->message;
        return back;
    }
    back.program_version = reader.program_version();
    back.seed = reader.seed();
    for (;;) {
        Result<RecordingEntry> entry = reader.next();
        if (!entry.ok()) {
            back.error = entry.failure().message;
            return back;
        }
        const RecordingEntry& e = entry.value();
        if (e.kind == RecordingEntry::Kind::kFileEnd) {
            break;
        }
        if (e.kind == RecordingEntry::Kind::kEvent) {
            back.events.push_back(e.event);
        } else if (e.kind == RecordingEntry::Kind::kOutcome) {
            back.outcome.push_back(e.outcome);
        } else {
            back.end = e.end;
        }
    }
    back.cut_line = reader.cut_line();
    return back;
}
