#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_observer.h"

// A recording of one session as its file holds it, one line an entry
// (docs/recording-format.md):
//   boxing-recording 1                 the format and its version
//   program VERSION                    the program that made it
//   seed SECONDS                       what timer_seconds gave the first statement
//   key STEP LINE CHARACTER SCAN MS    read_key took this entry
//   wait STEP LINE TIMED MS            a key ended a sleep_seconds wait
//   outcome TEXT                       the game's outcome, one line an item
//   end STEP LINE game-over|stopped    how the session ended
// STEP and LINE place an entry in the script (ScriptPosition); MS is the
// real time since the script came to that step or took the entry before, so
// that a replay in the window keeps the player's pace.
inline constexpr int kRecordingFormatVersion = 1;

struct RecordedEvent {
    enum class Kind { kKey, kWait };
    Kind kind = Kind::kKey;
    ScriptPosition at;
    KeyEntry key;        // kKey
    bool timed = false;  // kWait: a wait of n seconds rather than for a key only
    uint32_t ms = 0;
};

struct RecordedEnd {
    ScriptPosition at;
    bool game_over = false;  // else stopped: the window closed, Ctrl+Break, No in a dialog
};

struct Recording {
    std::string program_version;
    std::optional<double> seed;
    std::vector<RecordedEvent> events;
    std::vector<std::string> outcome;
    // None when the session broke off (a crash) before it could say.
    std::optional<RecordedEnd> end;
};

// The lines of a recording, each with its line end.
std::string header_lines(std::string_view program_version);
std::string seed_line(double seconds);
std::string event_line(const RecordedEvent& event);
std::string outcome_line(std::string_view text);
std::string end_line(const RecordedEnd& end);

// A recording read, or the one thing wrong with it: "NAME:LINE: problem".
struct RecordingRead {
    std::optional<Recording> recording;
    std::string error;
};

RecordingRead read_recording(std::FILE* file, const std::string& name);
// Opens path and reads it; a file that cannot be opened is an error too.
RecordingRead load_recording(const std::string& path);

// The file a session is recorded into, written as the game goes and flushed
// line by line, so that a session ended in any way leaves what it had.
class RecordingFile {
  public:
    // Creates (or empties) path and writes the header; null after setting
    // error when the file cannot be created or written.
    static std::unique_ptr<RecordingFile> create(const std::string& path,
                                                 std::string_view program_version,
                                                 std::string& error);
    RecordingFile(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // false once a write has failed; the first failure is told on standard
    // error, and the game goes on unrecorded.
    bool write(const std::string& lines);

  private:
    std::FILE* file_;
    std::string name_;
    bool failed_ = false;
};

// The milliseconds an entry is apart from the one before it at the same
// step, or from the moment the script first asked at that step.
class StepTimer {
  public:
    uint32_t elapsed(uint64_t step, uint32_t now);
    void restart(uint32_t now) { since_ = now; }

  private:
    std::optional<uint64_t> step_;
    uint32_t since_ = 0;
};
