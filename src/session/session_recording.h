#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "game/cells.h"
#include "session/recorder.h"
#include "session/recording.h"
#include "session/replayer.h"

// Plays a recording with no window, no display and no waiting (time moves
// only as the script waits): prints the outcome on out, or where the
// recording ends; a divergence on err. Returns 0 or kReplayDiverged.
int replay_headless(const Recording& recording, const std::string& name, std::FILE* out,
                    std::FILE* err);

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
    static constexpr int kBadRecording = 2;

    // Creates the file to record into, or reads the one to replay; false
    // after one line on standard error (the program then exits with
    // kBadRecording).
    bool open(const SessionRequest& request);
    // --replay with --headless: the whole run, with no window and no
    // waiting; its exit code.
    bool headless() const { return headless_; }
    int run_headless();

    // Before the host runs: the recorder or the replayer watches the game
    // that the host's program thread plays on these cells.
    void observe(Console& console, const GameCells& cells);
    // After the host has run: the program's exit code.
    int exit_code(int host_code);

  private:
    std::unique_ptr<RecordingFile> file_;
    std::unique_ptr<Recorder> recorder_;
    std::string replay_name_;
    std::optional<Recording> replay_;
    std::unique_ptr<Replayer> replayer_;
    bool headless_ = false;
};
