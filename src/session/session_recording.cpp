#include "session/session_recording.h"

#include <cstdio>

#include "console/checkpoint.h"
#include "game/game_script.h"
#include "game/outcome.h"
#include "game/pacer.h"
#include "host/headless.h"
#include "host/version.h"

namespace {

OutcomeReader outcome_of(Console& console, const GameCells& cells) {
    // end_program has made the display page the active one.
    return [&console, &cells] { return game_outcome(cells, console.screen.active()); };
}

}  // namespace

bool SessionRecording::open(const SessionRequest& options) {
    std::string error;
    if (options.record_file) {
        file_ = RecordingFile::create(*options.record_file, program_version(), error);
    } else if (options.replay_file) {
        replay_name_ = *options.replay_file;
        RecordingRead read = load_recording(replay_name_);
        replay_ = std::move(read.recording);
        error = read.error;
        headless_ = options.headless;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "boxing: %s\n", error.c_str());
        return false;
    }
    return true;
}

int replay_headless(const Recording& recording, const std::string& name, std::FILE* out,
                    std::FILE* err) {
    // The game raises no error of its own; should one come all the same, it
    // is told on standard error and answered Yes.
    HeadlessMachine machine;
    machine.dialogs.report = err;
    Console& console = machine.console;
    GameCells cells;
    Replayer replayer(console, recording, outcome_of(console, cells), true);
    console.observer = &replayer;
    NoWaitPacer pacer;
    try {
        run_game(console, pacer, cells);
    } catch (const ProgramStopped&) {
    }
    return report_replay(replayer.verdict(), name, out, err);
}

int SessionRecording::run_headless() {
    return replay_headless(*replay_, replay_name_, stdout, stderr);
}

void SessionRecording::observe(Console& console, const GameCells& cells) {
    if (file_) {
        recorder_ = std::make_unique<Recorder>(console, *file_, outcome_of(console, cells));
        console.observer = recorder_.get();
    } else if (replay_) {
        replayer_ =
            std::make_unique<Replayer>(console, *replay_, outcome_of(console, cells), false);
        console.observer = replayer_.get();
    }
}

int SessionRecording::exit_code(int host_code) {
    if (!replayer_ || host_code != 0) {
        return host_code;
    }
    return report_replay(replayer_->verdict(), replay_name_, stdout, stderr);
}
