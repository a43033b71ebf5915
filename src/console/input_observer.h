#pragma once

#include <cstdint>
#include <optional>

#include "console/key_table.h"

// Where the script is, counted in its own terms only: the checkpoints it has
// passed since its first statement and the number of the last one. Two runs
// that get the same keys at the same steps pass the same statements, however
// fast or slow each of them ran. Program thread only.
struct ScriptPosition {
    uint64_t step = 0;
    uint32_t line = 0;
};

// The door through which the program thread shows the script's input to an
// observer, at the points where the script takes it: a recorder writes it
// down and passes everything through; a replay hands out what a recording
// holds instead. Every call comes on the program thread.
class InputObserver {
  public:
    virtual ~InputObserver() = default;
    // timer_seconds has read `seconds` from the clock; returns what the
    // script gets.
    virtual double timer_read(double seconds) = 0;
    // read_key has taken `entry` from the KeyBuffer (none: it was empty);
    // returns the entry the script gets.
    virtual std::optional<KeyEntry> key_taken(std::optional<KeyEntry> entry) = 0;
    // One turn of a sleep_seconds wait, `waited_ms` after it began;
    // `key_down` tells whether a key went down since. Returns whether a key
    // ends the wait.
    virtual bool wait_ended_by_key(bool timed, bool key_down, uint32_t waited_ms) = 0;
    // The script has passed the checkpoint of Console::alarm_step.
    virtual void step_reached() = 0;
    // end_program shows "Press any key to continue": the game is over.
    virtual void game_over() = 0;
    // stop_program_thread: the script runs no further statement.
    virtual void program_stopping() = 0;
};
