#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game/cells.h"
#include "game/pacer.h"
#include "screen/page_text.h"
#include "support/fakes.h"

// A key as the KeyBuffer holds it: character byte and scan byte.
struct Key {
    uint8_t character;
    uint8_t scan;
};

inline constexpr Key kEnterKeyPress{13, 0x1C};
inline constexpr Key kUpKey{0, 72};
inline constexpr Key kDownKey{0, 80};
inline constexpr Key kLeftKey{0, 75};
inline constexpr Key kRightKey{0, 77};
// A printable character key (its scan code plays no part in the game).
inline constexpr Key typed_key(char character) {
    return {static_cast<uint8_t>(character), 0};
}

// A pacer that never waits and counts: every pass or turn of each loop kind,
// and the passes since that loop last began. on_pass runs before each one,
// which lets a test act at an exact pass.
class CountingPacer : public Pacer {
  public:
    void begin(PaceLoop loop) override;
    bool pass(PaceLoop loop) override;

    uint64_t passes(PaceLoop loop) const { return passes_[index(loop)]; }
    uint64_t passes_since_begin(PaceLoop loop) const { return since_begin_[index(loop)]; }
    uint64_t begins(PaceLoop loop) const { return begins_[index(loop)]; }

    std::function<void(PaceLoop)> on_pass;
    // What pass() answers: whether it slept before the pass.
    bool sleeps = false;

  private:
    static size_t index(PaceLoop loop) { return static_cast<size_t>(loop); }
    uint64_t passes_[4] = {};
    uint64_t since_begin_[4] = {};
    uint64_t begins_[4] = {};
};

// The text of row `row` from column `column` (both 1-based), `width`
// characters or to the end of the row, trailing blanks dropped.
std::string text_at(const std::vector<std::string>& rows, int row, int column, int width = 80);

// The colour of the first non-black pixel in a text cell (1-based), or 0.
uint8_t text_colour(const ScreenPage& page, int row, int column);

// Thrown from the harness when a script runs far longer than any game can.
struct RunawayScript {};

// The game run headless on the program thread of the test: a manual clock
// (fixed start, so a fixed seed), dialogs answered Yes, the counting pacer,
// and keys fed as the script asks for them:
//  - queued keys go into the KeyBuffer one at a time whenever it is empty
//    and the script waits or polls (typed input, menus, fight passes);
//  - a wait for a key that goes on for 10 s of clock time is answered as a
//    player would who presses Shift: the wait ends, no KeyBuffer entry;
//  - end_program's wait for a fresh key is answered with Enter;
//  - the host's part at the end: stop_ordered once the script asks to exit.
// Before each answered wait the page text is kept in wait_screens.
class HeadlessGame {
  public:
    // clock_start_ms fixes the time of day the generator is seeded from.
    explicit HeadlessGame(uint32_t clock_start_ms = 36000000);
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    void queue(Key key) { queued_.push_back(key); }
    void type(std::string_view text);       // each character, then nothing else
    void type_line(std::string_view text);  // the characters and Enter
    // Into the KeyBuffer now, as the host's key press would (also ends a wait).
    void press(Key key);

    // Stops the run at the start of the first fight pass.
    void stop_at_first_fight_pass();

    // Orders the stop as the host does when the window is closed: the script
    // stops at its next checkpoint (run() then returns false).
    void stop_now();

    // Runs the script until its thread stops; true when it ended through
    // end_program's key (false: stopped otherwise, e.g. a No in a dialog or
    // stop_now).
    bool run();

    const ScreenPage& page() { return console.screen.active(); }
    std::vector<std::string> rows() { return page_text(page()); }

    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    CountingPacer pacer;
    GameCells cells;

    // The page text each time the harness answered a wait (Shift or the final Enter).
    std::vector<std::vector<std::string>> wait_screens;
    // Called on every clock delay before the harness's own handling.
    std::function<void()> on_delay;
    // The run is cut off (RunawayScript) beyond this many fight passes.
    uint64_t max_fight_passes = 2'000'000;

  private:
    bool waits_at_end_program();
    void handle_delay();
    uint64_t all_passes() const;

    std::deque<Key> queued_;
    uint32_t last_now_ = 0;
    uint64_t idle_delays_ = 0;
    uint64_t idle_ms_ = 0;
    uint64_t delays_ = 0;
    uint64_t passes_seen_ = 0;
    bool answered_end_ = false;
};
