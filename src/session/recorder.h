#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "session/recording.h"
#include "session/recording_file.h"

// The game's outcome lines, read on the program thread once the game is over.
using OutcomeReader = std::function<std::vector<std::string>()>;

// Writes down a session as the program thread takes its input, and passes
// everything through unchanged: the seed, every key read_key takes (keys
// that end typed input, keys typed into the difficulty and the name, keys
// that stayed in the KeyBuffer through a count or a banner), every wait a
// key ends, then the outcome and how the session ended. Keys dropped because
// the KeyBuffer was full never reach read_key and are not written. A session
// that goes beyond what a recording holds (kLastRecordedStep,
// kMostKeysAtOneStep) is recorded up to there, as one stopped there.
class Recorder : public InputObserver {
  public:
    Recorder(Console& console, RecordingFile& file, OutcomeReader outcome);

    double timer_read(double seconds) override;
    std::optional<KeyEntry> key_taken(std::optional<KeyEntry> entry) override;
    bool wait_ended_by_key(bool timed, bool key_down, uint32_t waited_ms) override;
    void step_reached() override;
    void game_over() override;
    void program_stopping() override;

  private:
    // Writes an entry, or ends the recording when it would hold too much.
    void write_event(const RecordedEvent& event);
    void end_recording_here();

    Console& console_;
    RecordingFile& file_;
    OutcomeReader outcome_;
    StepTimer since_;
    bool seeded_ = false;
    // Once over, end_program's own keys are nobody's business.
    bool over_ = false;
    ScriptPosition last_;
    size_t entries_at_last_step_ = 0;
    uint64_t entries_ = 0;
};
