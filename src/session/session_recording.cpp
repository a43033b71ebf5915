// What --record, --replay and --headless add around one run of the game,
// and the replay with no window.
#include "session/session_recording.h"

#include <cstdio>
#include <new>

#include "console/checkpoint.h"
#include "game/game_script.h"
#include "game/outcome.h"
#include "game/pacer.h"
#include "host/headless.h"
#include "host/terminal_text.h"
#include "host/version.h"

namespace {

OutcomeReader outcome_of(Console& console, const GameCells& cells) {
    // end_program has made the display page the active one.
    return [&console, &cells] { return game_outcome(cells, console.screen.active()); };
}

}  // namespace

Result<std::unique_ptr<RecordingReader>> started_reader(const std::string& path,
                                                        const std::function<bool()>& stop) {
    Result<std::unique_ptr<RecordingReader>> reader = RecordingReader::open(path);
    if (reader.ok()) {
        reader.value()->stop_when(stop);
        if (MaybeFailure problem = reader.value()->start()) {
            return *problem;
        }
    }
    return reader;
}

MaybeFailure SessionRecording::open(const SessionRequest& options, std::function<bool()> stop) {
    stop_ = std::move(stop);
    if (options.record_file) {
        Result<std::unique_ptr<RecordingFile>> file =
            RecordingFile::create(*options.record_file, program_version());
        if (!file.ok()) {
            return file.failure();
        }
        file_ = std::move(file.value());
    } else if (options.replay_file) {
        replay_name_ = *options.replay_file;
        // Read through once, so that a bad file is refused before anything
        // runs; then opened again to be played as the game goes. A pipe can
        // be read once only: it is played as it is read, and a fault found
        // on the way ends the replay there.
        try {
            Result<std::unique_ptr<RecordingReader>> check = RecordingReader::open(replay_name_);
            if (!check.ok()) {
                return check.failure();
            }
            RecordingReader& first = *check.value();
            first.stop_when(stop_);
            MaybeFailure problem = first.regular_file() ? check_recording(first) : first.start();
            stopped_ = first.stopped();
            if (problem) {
                return problem;
            }
            if (!first.regular_file()) {
                replay_ = std::move(check.value());
            } else {
                cut_line_ = first.cut_line();
                Result<std::unique_ptr<RecordingReader>> reader =
                    started_reader(replay_name_, stop_);
                if (!reader.ok()) {
                    stopped_ = stop_ && stop_();
                    return reader.failure();
                }
                replay_ = std::move(reader.value());
            }
        } catch (const std::bad_alloc&) {
            return Failure{printable(replay_name_) + ": out of memory while it was read"};
        }
        headless_ = options.headless;
    }
    return std::nullopt;
}

ReplayVerdict replay_headless(RecordingReader& reader, std::FILE* err) {
    // The game raises no error of its own; should one come all the same, it
    // is told on standard error and answered Yes.
    HeadlessMachine machine;
    machine.dialogs.report = err;
    Console& console = machine.console;
    GameCells cells;
    Replayer replayer(console, reader, outcome_of(console, cells), Replayer::Mode::kHeadless);
    console.observer = &replayer;
    NoWaitPacer pacer;
    try {
        run_game(console, pacer, cells);
    } catch (const ProgramStopped&) {
    }
    return replayer.verdict();
}

void SessionRecording::run_headless() {
    verdict_ = replay_headless(*replay_, stderr);
    report(stdout, stderr);
}

void SessionRecording::observe(Console& console, const GameCells& cells) {
    if (replay_) {
        // On the program thread, the host's stop order ends a wait too.
        replay_->stop_when([outer = stop_, &console] {
            return (outer && outer()) || console.flags.stop_ordered.load() != 0;
        });
    }
    if (file_) {
        recorder_ = std::make_unique<Recorder>(console, *file_, outcome_of(console, cells));
        console.observer = recorder_.get();
    } else if (replay_) {
        replayer_ = std::make_unique<Replayer>(console, *replay_, outcome_of(console, cells),
                                               Replayer::Mode::kWindow);
        console.observer = replayer_.get();
    }
}

void SessionRecording::finish(std::FILE* out, std::FILE* err) {
    if (file_) {
        if (MaybeFailure problem = file_->finish()) {
            std::fprintf(err, "boxing: %s\n", problem->message.c_str());
        }
    }
    if (replayer_) {
        verdict_ = replayer_->verdict();
        report(out, err);
    }
}

void SessionRecording::report(std::FILE* out, std::FILE* err) const {
    if (const std::optional<size_t> cut = cut_line_ ? cut_line_ : replay_->cut_line()) {
        std::fprintf(err,
                     "boxing: %s:%zu: the file stops in the middle of this line; the "
                     "recording ends before it\n",
                     printable(replay_name_).c_str(), *cut);
    }
    report_replay(*verdict_, replay_name_, out, err);
}

int SessionRecording::exit_code(int host_code) const {
    if (!verdict_ || host_code != 0) {
        return host_code;
    }
    return replay_exit_code(*verdict_);
}
