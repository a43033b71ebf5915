#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "game/cells.h"
#include "session/recorder.h"
#include "session/recording.h"
#include "session/recording_file.h"
#include "session/replayer.h"

// Plays a started recording with no window, no display and no waiting (time
// moves only as the script waits): how it went.
ReplayVerdict replay_headless(RecordingReader& reader, std::FILE* err);

// The recording at path opened and started (its header read), to be played;
// a read that waits for more of it ends once stop says so.
Result<std::unique_ptr<RecordingReader>> started_reader(const std::string& path,
                                                        const std::function<bool()>& stop = {});

// What the command line asks of recordings: absolute paths.
struct SessionRequest {
    std::optional<std::string> record_file;
    std::optional<std::string> replay_file;
    bool headless = false;
};

// What --record FILE, --replay FILE and --headless add around one run of
// the game: the recording made or read before any window opens, its
// observer on the game's input, and the exit code it leaves.
class SessionRecording {
  public:
    // The exit code when the recording cannot be made or read.
    static constexpr int kBadRecording = ::kBadRecording;

    // Creates the file to record into, or reads through the one to replay;
    // a failure makes the program exit with kBadRecording, unless stop (the
    // program's stop signals, looked at while a read waits) cut it short.
    MaybeFailure open(const SessionRequest& request, std::function<bool()> stop = {});
    // The stop came while open read: the program ends as at any stop.
    bool stopped() const { return stopped_; }
    // --replay with --headless: the whole run, with no window and no
    // waiting, and its report.
    bool headless() const { return headless_; }
    void run_headless();

    // Before the host runs: the recorder or the replayer watches the game
    // that the host's program thread plays on these cells.
    void observe(Console& console, const GameCells& cells);
    // After the host has run: the recording put in place of its file, or
    // the replay's report on out and err.
    void finish(std::FILE* out, std::FILE* err);
    // Then: the program's exit code.
    int exit_code(int host_code) const;

  private:
    void report(std::FILE* out, std::FILE* err) const;

    std::unique_ptr<RecordingFile> file_;
    std::unique_ptr<Recorder> recorder_;
    std::string replay_name_;
    std::unique_ptr<RecordingReader> replay_;
    std::unique_ptr<Replayer> replayer_;
    std::optional<size_t> cut_line_;
    std::optional<ReplayVerdict> verdict_;
    std::function<bool()> stop_;
    bool stopped_ = false;
    bool headless_ = false;
};
