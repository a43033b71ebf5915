// A replay on the recording's time, taking a video's frames as it goes.
#include "video/timed_replay.h"

#include "console/checkpoint.h"
#include "console/host_duties.h"
#include "game/game_script.h"
#include "game/outcome.h"

TimedReplay::TimedReplay(int frame_rate)
    : tones_([this] { return time_.ns(); }, kSampleRate),
      machine_(&tones_),
      time_(machine_.clock),
      frames_(frame_rate) {}

ReplayVerdict TimedReplay::play(RecordingReader& reader) {
    Console& console = machine_.console;
    GameCells cells;
    Replayer replayer(
        console, reader, [&] { return game_outcome(cells, console.screen.active()); },
        Replayer::Mode::kHeadless);
    console.observer = &replayer;
    // Every wait of the program moves the time on, and so does the pacer.
    machine_.on_wait = [this] { take_frames_before(time_.ns()); };
    RealPacer pacer(time_);
    try {
        run_game(console, pacer, cells);
    } catch (const ProgramStopped&) {
    }
    machine_.on_wait = nullptr;
    console.observer = nullptr;
    return replayer.verdict();
}

void TimedReplay::take_frames_before(int64_t ns) {
    for (int64_t due = frames_.due_before(ns); due > 0 && !stopped_; --due) {
        const int64_t frame = frames_.next();
        frames_.taken(frame + 1);
        if (on_frame) {
            on_frame(frame);
        }
    }
}

void TimedReplay::stop() {
    stopped_ = true;
    order_stop(machine_.console.flags);
}
