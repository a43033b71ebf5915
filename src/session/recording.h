#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_observer.h"
#include "host/failure.h"
#include "host/file_descriptor.h"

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

// How far a recording reaches, so that every recording replays headless in
// about a second and a file beyond these was not made by this program.
//
// Steps: the script passes steps only while it runs its statements; a wait,
// typed input and a pause add none. The fight, its counts, banners and
// result screens are bounded by the round clock and the counts (nine rounds
// to a decision, every count to ten, make under 8 million steps; a
// recorded nine-round decision ends at step 5,827,355). Only the boxer menu
// and the creation screen pass steps while the player idles: a pass of at
// most 40 steps, at most 200 passes a second, 8,000 steps a second. 2^24
// steps leave a player over 18 minutes of idling in those menus on top of
// the longest fight, and replay headless in about a second (16 million
// steps a second); the recorder ends its recording there (the game goes on
// unrecorded), so no recording it makes goes further.
inline constexpr uint64_t kLastRecordedStep = uint64_t{1} << 24;
// Milliseconds: a key's or a wait's MS is how long the player hesitated.
// The recorder writes a longer hesitation as an hour (a replay in the
// window then waits an hour at most, and a millisecond count that wrapped
// at 2^32 cannot arise).
inline constexpr uint32_t kLongestRecordedPause = 3'600'000;
// Keys at one step: only typed input takes several keys in one statement,
// at most 255 characters to a line; 4096 keys let the player type a whole
// line over sixteen times. The recorder ends its recording at the key
// after them.
inline constexpr size_t kMostKeysAtOneStep = 4096;
// Entries: outside typed input a step holds one entry at most, and the
// passes that read keys (the menus', the fight's) run over 30 steps each;
// the waits are a few a round. One entry for every 8 steps is far more than
// a game makes; the recorder ends its recording there too.
inline constexpr uint64_t kMostEntries = kLastRecordedStep / 8;
// The outcome: the winner, the method, the round and six table rows.
inline constexpr size_t kMostOutcomeLines = 16;
// A line: far longer than any line the program writes (a 255-character name
// in UTF-8 is at most 765 bytes), short enough that no file can make a
// reader hold more than this of a line.
inline constexpr size_t kLongestLine = 4096;
// Bytes: no entry line the recorder writes is longer than a key at the last
// step after the longest pause, "key 16777216 340 255 255 3600000", 33
// bytes with its line end (34 with a carriage return before it); the
// outcome and the header are a few lines of at most kLongestLine. A file
// beyond this is refused before it is read through, in the window, headless
// and in the browser alike.
inline constexpr uint64_t kMostRecordingBytes =
    kMostEntries * 34 + (kMostOutcomeLines + 4) * (kLongestLine + 2);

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

// The lines of a recording, each with its line end.
std::string header_lines(std::string_view program_version);
std::string seed_line(double seconds);
std::string event_line(const RecordedEvent& event);
std::string outcome_line(std::string_view text);
std::string end_line(const RecordedEnd& end);

// One entry after the header and the seed, as the reader meets them.
struct RecordingEntry {
    enum class Kind {
        kEvent,
        kOutcome,
        kEnd,
        kFileEnd  // the file has no more entries; no end line came (a crash, a full disk)
    };
    Kind kind = Kind::kFileEnd;
    RecordedEvent event;  // kEvent
    std::string outcome;  // kOutcome
    RecordedEnd end;      // kEnd
};

// Reads a recording one line at a time, holding no more of it than one line:
// every entry is checked as it comes (order, ranges, the bounds above), and
// the first problem is a Failure "NAME:LINE: problem". A last line without
// its line end (the disk filled up, the recorder was killed) is where the
// recording ends: cut_line() then gives its number.
//
// A pipe, a named pipe or a terminal is read as its bytes come, each entry
// as soon as its line is whole, and no wait for them outlasts the stop: the
// reader looks at its stop condition at least every kStopLookMs while it
// waits, and a read cut short by it is a failure with stopped() true.
class RecordingReader {
  public:
    static constexpr int kStopLookMs = 50;

    // Opens path without waiting (a named pipe with no writer yet is waited
    // for by the reads); a file that cannot be opened is a failure too.
    static Result<std::unique_ptr<RecordingReader>> open(const std::string& path);
    // Reads the open file, which the reader then owns; name is what
    // messages call it.
    RecordingReader(FileDescriptor file, std::string name);
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    // What ends the reader's waits: the program's stop, looked at from the
    // thread that reads.
    void stop_when(std::function<bool()> stop) { stop_ = std::move(stop); }
    // A read was cut short by the stop condition.
    bool stopped() const { return stopped_; }

    // Reads the header lines and the seed; before any next().
    MaybeFailure start();
    const std::string& program_version() const { return program_version_; }
    std::optional<double> seed() const { return seed_; }

    // The next entry; kFileEnd for good once the file is over.
    Result<RecordingEntry> next();
    std::optional<size_t> cut_line() const { return cut_line_; }
    const std::string& name() const { return name_; }
    // A file that can be opened and read again (not a pipe).
    bool regular_file() const;

  private:
    enum class Part { kHeader, kProgram, kSeed, kEvents, kOutcome, kAfterEnd };

    // The next line without its line end; none at the end of the file.
    Result<std::optional<std::string>> read_line();
    // The next byte of the file, EOF at its end, on an error or at the stop.
    int next_byte();
    // The next bytes of the file into the buffer, as many as are there:
    // the count, 0 at the end, -1 on an error or at the stop.
    long fill();
    void strip_line_end_marks();
    // "NAME:LINE: " and the parts of the problem, put together in one place.
    Failure failure(std::initializer_list<std::string_view> problem) const;
    // A line after the header: an entry, or none for a seed line.
    Result<std::optional<RecordingEntry>> take(std::string_view line);
    Result<std::optional<RecordingEntry>> take_seed(const std::vector<std::string_view>& w);
    Result<std::optional<RecordingEntry>> take_event(const std::vector<std::string_view>& w);
    Result<std::optional<RecordingEntry>> take_end(const std::vector<std::string_view>& w);
    MaybeFailure position(std::string_view what, std::string_view step, std::string_view line,
                          ScriptPosition& at);
    MaybeFailure finish();

    FileDescriptor file_;
    bool waits_ = false;  // a pipe or a terminal: its reads are waited for
    std::function<bool()> stop_;
    bool stopped_ = false;
    int read_error_ = 0;
    uint64_t bytes_ = 0;
    std::string name_;
    std::string line_;
    std::vector<char> buffer_;
    size_t buffered_ = 0;
    size_t taken_ = 0;
    Part part_ = Part::kHeader;
    size_t number_ = 0;
    std::string program_version_;
    std::optional<double> seed_;
    // The entry read with the header when it was not a seed.
    std::optional<RecordingEntry> pending_;
    bool has_events_ = false;
    ScriptPosition last_;
    size_t keys_at_last_step_ = 0;
    uint64_t entries_ = 0;
    size_t outcome_lines_ = 0;
    std::optional<size_t> cut_line_;
    bool over_ = false;
};

// Reads a whole recording through, keeping nothing: the failure, if any.
// A replay checks its file so before any window opens.
MaybeFailure check_recording(RecordingReader& reader);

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
