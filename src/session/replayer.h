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
        kPlaying,          // not over yet
        kMatched,          // the game ended with the recorded outcome
        kRecordingEnds,    // the recording ends before the game did; replayed to there
        kDiverged,         // the script took another way than the recording says
        kStoppedByViewer,  // the window was closed, or Ctrl+Break
        kUnreadable        // the file could not be read to its end (it changed meanwhile)
    };
    Kind kind = Kind::kPlaying;
    ScriptPosition at;
    std::string detail;                // what diverged, or why the file is unreadable
    std::vector<std::string> outcome;  // the replay's own, when its game reached the end
};

// Plays a recording back through the input door: the script gets the
// recorded seed, the recorded keys at their steps (the KeyBuffer's own
// entries, the player's keys, are dropped) and its waits end where the
// recorded ones did, each after the milliseconds the recording gives, so
// that a replay in the window keeps the player's pace. Whatever the script
// asks for that the recording does not have at that step, or an entry the
// script passes by, is a divergence: the replay ends there. The recording
// is read as the replay goes, one entry ahead of the script.
class Replayer : public InputObserver {
  public:
    enum class Mode {
        // Stops as soon as the game is over; the clock is the replay's own
        // (it moves only as the script waits), so a recorded hesitation is
        // passed over at once rather than waited through.
        kHeadless,
        // "Press any key to continue" waits for a key of the viewer's; the
        // recorded hesitations are waited through.
        kWindow
    };
    // reader has been started (RecordingReader::start).
    Replayer(Console& console, RecordingReader& reader, OutcomeReader outcome, Mode mode);

    double timer_read(double seconds) override;
    std::optional<KeyEntry> key_taken(std::optional<KeyEntry> entry) override;
    bool wait_ended_by_key(bool timed, bool key_down, uint32_t waited_ms) override;
    void step_reached() override;
    void game_over() override;
    void program_stopping() override;

    // Read after the program thread has stopped.
    const ReplayVerdict& verdict() const { return verdict_; }

  private:
    // Reads the entries up to the next event, or to the end of the file.
    void read_ahead();
    // Ends the replay when the file could not be read on, and stops the
    // program thread when the stop cut a read short.
    void stop_if_unreadable();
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
    // Headless, time moves on to a recorded hesitation's end at once.
    void pass_over(uint32_t waited_ms, uint32_t recorded_ms);

    Console& console_;
    RecordingReader& reader_;
    OutcomeReader outcome_;
    Mode mode_;
    // The next event, until the recording has no more.
    std::optional<RecordedEvent> next_;
    // Known once the events are over: the recorded outcome and end.
    std::vector<std::string> recorded_outcome_;
    std::optional<RecordedEnd> end_;
    std::optional<Failure> unreadable_;
    bool stopped_ = false;
    StepTimer since_;
    bool over_ = false;
    ReplayVerdict verdict_;
};

// The exit code of a replay that diverged.
inline constexpr int kReplayDiverged = 3;
// The exit code of a bad recording.
inline constexpr int kBadRecording = 2;

// The exit code a replay leaves: 0, kReplayDiverged or kBadRecording.
int replay_exit_code(const ReplayVerdict& verdict);

// Prints what a replay came to: the outcome on out, or where the recording
// ends; a divergence as one line on err naming the recording.
void report_replay(const ReplayVerdict& verdict, const std::string& name, std::FILE* out,
                   std::FILE* err);
