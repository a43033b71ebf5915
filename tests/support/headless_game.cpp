/*
 * Runs the whole game inside a test, driven by the clock's delay callback. Each delay of the
 * script lands in handle_delay, which does the host's duties, feeds a queued key or, with none
 * left, answers a wait that has gone on long enough. The pacer's pass counts tell it whether the
 * script is moving or waiting. run() turns the way the script ended into its result.
 */
#include "support/headless_game.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "console/checkpoint.h"
#include "console/host_duties.h"
#include "game/game_script.h"

void CountingPacer::begin(PaceLoop loop) {
    ++begins_[index(loop)];
    since_begin_[index(loop)] = 0;
}

bool CountingPacer::pass(PaceLoop loop) {
    if (on_pass) {
        // Runs before the counters move, so a hook at the very first pass still reads 0 passes.
        on_pass(loop);
    }
    ++passes_[index(loop)];
    ++since_begin_[index(loop)];
    return sleeps;
}

std::string text_at(const std::vector<std::string>& rows, int row, int column, int width) {
    if (row < 1 || row > static_cast<int>(rows.size())) {
        return {};
    }
    const std::string& text = rows[row - 1];
    // A column past the end of the row gives an empty text, not an exception from substr.
    if (column - 1 >= static_cast<int>(text.size())) {
        return {};
    }
    std::string part = text.substr(column - 1, width);
    while (!part.empty() && part.back() == ' ') {
        part.pop_back();
    }
    return part;
}

uint8_t text_colour(const ScreenPage& page, int row, int column) {
    constexpr int kCellWidth = 8;
    constexpr int kCellHeight = 16;
    for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            // Row 2, column 3 covers x 16 to 23 and y 16 to 31.
            const uint8_t colour =
                page.pixel((column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y);
            if (colour != 0) {
                return colour;
            }
        }
    }
    return 0;
}

HeadlessGame::HeadlessGame(uint32_t clock_start_ms) {
    clock.now = clock_start_ms;
    // Starts level with the clock, so the first elapsed time leaves out the start value.
    last_now_ = clock_start_ms;
    clock.on_delay = [this] { handle_delay(); };
}

void HeadlessGame::type(std::string_view text) {
    for (char character : text) {
        queue(typed_key(character));
    }
}

void HeadlessGame::type_line(std::string_view text) {
    type(text);
    queue(kEnterKeyPress);
}

void HeadlessGame::press(Key key) {
    console.keys.push(key.character, key.scan);
    console.key_pressed.store(1);
}

uint64_t HeadlessGame::all_passes() const {
    return pacer.passes(PaceLoop::kFightPass) + pacer.passes(PaceLoop::kCountTurn) +
           pacer.passes(PaceLoop::kBusyWait) + pacer.passes(PaceLoop::kMenuPass);
}

void HeadlessGame::handle_delay() {
    const uint64_t elapsed = clock.now - last_now_;
    last_now_ = clock.now;
    ++delays_;
    if (on_delay) {
        on_delay();
    }
    // The host's part: once the script asks to end, the stop is ordered.
    const bool ending = program_asks_to_end(console.flags);
    headless_duties(console);
    // Once the script is ending, no more keys are fed and no waits are answered.
    if (ending) {
        return;
    }
    // The limit on delays catches a script that loops without ever reaching a fight pass. The
    // exception unwinds through the script to run().
    if (pacer.passes(PaceLoop::kFightPass) > max_fight_passes || delays_ > 50'000'000) {
        throw RunawayScript{};
    }
    const uint64_t passes = all_passes();
    // Any pass since the last delay means the script is working, not waiting, so the idle counts
    // start again.
    if (passes != passes_seen_) {
        passes_seen_ = passes;
        idle_delays_ = 0;
        idle_ms_ = 0;
    } else if (elapsed == 0) {
        // A yield in a polling wait takes a moment, so that waits polled with
        // yields (the end of a timed sleep) reach their deadline.
        ++clock.now;
        last_now_ = clock.now;
    }
    if (!queued_.empty()) {
        // One key goes in at a time, and only into an empty buffer. While keys are queued the
        // return below keeps idle time from counting, so the automatic answers wait until the
        // queue has run out.
        if (console.keys.empty()) {
            press(queued_.front());
            queued_.pop_front();
            idle_delays_ = 0;
            idle_ms_ = 0;
        }
        return;
    }
    ++idle_delays_;
    // A delay of 0 ms counts as 1, so a wait made of yields alone reaches the limit too.
    idle_ms_ += std::max<uint64_t>(elapsed, 1);
    if (idle_ms_ >= 10000) {
        // A wait for any key: Shift ends it and leaves the KeyBuffer alone.
        wait_screens.push_back(rows());
        console.key_pressed.store(1);
        idle_delays_ = 0;
        idle_ms_ = 0;
    } else if (idle_delays_ >= 200 && console.keys.empty() && waits_at_end_program()) {
        // Polling for a fresh key under "Press any key to continue".
        wait_screens.push_back(rows());
        press(kEnterKeyPress);
        // Without this mark run() returns false, even when an exit was requested.
        answered_end_ = true;
        idle_delays_ = 0;
        idle_ms_ = 0;
    }
}

bool HeadlessGame::waits_at_end_program() {
    // end_program leaves the print view on the last text row alone.
    const ScreenPage* page = console.screen.display();
    return page != nullptr && page->view_top_row == page->text_rows();
}

void HeadlessGame::stop_at_first_fight_pass() {
    // Replaces any on_pass hook the test has set before.
    pacer.on_pass = [this](PaceLoop loop) {
        if (loop == PaceLoop::kFightPass) {
            stop_now();
        }
    };
}

void HeadlessGame::stop_now() {
    console.flags.stop_ordered.store(1);
    console.flags.check_pending.store(1);
}

bool HeadlessGame::run() {
    // ProgramStopped is an ordinary end and falls through to the result below; only a runaway
    // script is recorded as a test failure.
    try {
        run_game(console, pacer, cells);
    } catch (const ProgramStopped&) {
    } catch (const RunawayScript&) {
        ADD_FAILURE() << "the script ran on without end (" << pacer.passes(PaceLoop::kFightPass)
                      << " fight passes)";
        return false;
    }
    return answered_end_ && console.flags.exit_requested.load() != 0;
}
