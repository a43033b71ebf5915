#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "session/recorder.h"
#include "session/recording.h"

// How a replay went.
struct ReplayVerdict {
    enum class Kind {
        kPlaying,         // not over yet
        kMatched,         // the game ended with the recorded outcome
        kRecordingEnds,   // the recording ends before the game did; replayed to there
        kDiverged,        // the script took another way than the recording says
        kStoppedByViewer  // the window was closed, or Ctrl+Break
    };
    Kind kind = Kind::kPlaying;
    ScriptPosition at;
    std::string detail;                // what diverged
    std::vector<std::string> outcome;  // the replay's own, when its game reached the end
};

// Plays a recording back through the input door: the script gets the
// recorded seed, the recorded keys at their steps (the KeyBuffer's own
// entries, the player's keys, are dropped) and its waits end where the
// recorded ones did, each after the milliseconds the recording gives, so
// that a replay in the window keeps the player's pace. Whatever the script
// asks for that the recording does not have at that step, or an entry the
// script passes by, is a divergence: the replay ends there.
class Replayer : public InputObserver {
  public:
    // end_at_game_over: stop as soon as the game is over (headless); else
    // "Press any key to continue" waits for a key of the viewer's.
    Replayer(Console& console, const Recording& recording, OutcomeReader outcome,
             bool end_at_game_over);

    double timer_read(double seconds) override;
    std::optional<KeyEntry> key_taken(std::optional<KeyEntry> entry) override;
    bool wait_ended_by_key(bool timed, bool key_down, uint32_t waited_ms) override;
    void step_reached() override;
    void game_over() override;
    void program_stopping() override;

    // Read after the program thread has stopped.
    const ReplayVerdict& verdict() const { return verdict_; }

  private:
    // The recorded event of the step the script is at, or null; ends the
    // replay when the recording has nothing more or the script passed an
    // event by.
    const RecordedEvent* event_of_this_step();
    void consume();
    // No events left: the end line decides where the replay stops.
    void watch_for_the_end();
    [[noreturn]] void finish(ReplayVerdict::Kind kind, std::string detail = {});
    [[noreturn]] void diverge(std::string detail) {
        finish(ReplayVerdict::Kind::kDiverged, std::move(detail));
    }

    Console& console_;
    const Recording& recording_;
    OutcomeReader outcome_;
    bool end_at_game_over_;
    size_t next_ = 0;
    StepTimer since_;
    bool over_ = false;
    ReplayVerdict verdict_;
};

// The exit code of a replay that diverged.
inline constexpr int kReplayDiverged = 3;

// Prints what a replay came to: the outcome on out, or where the recording
// ends; a divergence as one line on err naming the recording. The exit code:
// 0, or kReplayDiverged.
int report_replay(const ReplayVerdict& verdict, const std::string& name, std::FILE* out,
                  std::FILE* err);
