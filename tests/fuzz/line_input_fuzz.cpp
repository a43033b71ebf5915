// Fuzzes the whole line input on a mode-12 page: the first byte picks the
// targets, the second the start cell, every further byte is one key (0xE0 and
// up stand for Backspace, Tab and an arrow key). At each poll of the key wait
// the page must be the start screen with the accepted line printed on it and
// the input cursor inverted at the cursor cell; after Enter the targets must
// hold what the rules give for that line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/headless.h"
#include "input/input_check.h"
#include "input/line_input.h"
#include "screen/text.h"

namespace {

struct Key {
    uint8_t character;
    uint8_t scan;
};

Key key_for(uint8_t byte) {
    switch (byte) {
        case 0xE0:
            return {8, 0x0E};
        case 0xE1:
            return {9, 0x0F};
        case 0xE2:
            return {0, 0x48};
        case 7:
        case 13:
            return {'x', 0};  // no bell (it sleeps) and no early Enter
        default:
            return {byte, 0};
    }
}

struct Storage {
    float single = 0;
    int16_t whole = 0;
    uint8_t small = 0;
    double real = 0;
    std::string text;
};

std::vector<InputTarget> targets_for(uint8_t pick, Storage& storage) {
    switch (pick % 6) {
        case 0:
            return {InputTarget::single(&storage.single)};
        case 1:
            return {InputTarget::text(&storage.text)};
        case 2:
            return {InputTarget::int16(&storage.whole)};
        case 3:
            return {InputTarget::double_precision(&storage.real),
                    InputTarget::fixed_text(&storage.text, 5)};
        case 4:
            return {InputTarget::uint8(&storage.small), InputTarget::single(&storage.single)};
        default:
            return {InputTarget::whole_line_text(&storage.text)};
    }
}

// The accepted line after each key, by the rules alone.
std::vector<std::string> accepted_lines(const std::vector<Key>& keys,
                                        std::span<const InputTarget> targets) {
    bool whole_line = whole_line_mode(targets);
    std::vector<std::string> lines;
    std::string line;
    auto settle = [&] {
        while (!validate_input_line(line, targets, whole_line)) {
            line.pop_back();
        }
    };
    for (Key key : keys) {
        uint8_t c = key.character;
        if (c == 0 && key.scan != 0) {
        } else if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
            }
        } else if (c == 9) {
            for (size_t blanks = 8 - line.size() % 8; blanks > 0; --blanks) {
                if (line.size() < 255) {
                    line += ' ';
                }
                settle();
            }
        } else if (c == 10 || c == 11 || c == 12 || (c >= 28 && c <= 31)) {
        } else if (line.size() < 255) {
            line += static_cast<char>(c);
        }
        settle();
        lines.push_back(line);
    }
    return lines;
}

[[noreturn]] void fail(const char* what, const std::string& line) {
    std::fprintf(stderr, "%s; accepted line \"%s\"\n", what, line.c_str());
    std::abort();
}

// One run's state.
struct Run {
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    HeadlessClock reference_clock;
    Console reference{reference_clock, dialogs};
    std::vector<uint8_t> background;
    int row = 1, column = 1;
    std::vector<Key> keys;
    std::vector<std::string> accepted;
    size_t polls = 0;

    Run() {
        // A poll is a sleep of the key wait; its yields take no time and are
        // not polls.
        clock.on_delay = [this] {
            if (clock.last_delay != 0) {
                poll();
            }
        };
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        reference.screen.set_screen_mode(12, 0, 0, 0, 1);
        ScreenPage& page = console.screen.active();
        background.resize(page.pixels.size());
        for (size_t i = 0; i < background.size(); ++i) {
            background[i] = static_cast<uint8_t>((i / 640 + i % 640 / 3) % 16);
        }
    }

    void check_screen(const std::string& line) {
        ScreenPage& expected = reference.screen.active();
        expected.pixels = background;
        expected.cursor_row = static_cast<int16_t>(row);
        expected.cursor_column = static_cast<int16_t>(column);
        expected.holding_cursor = 0;
        for (char c : line) {
            print_text(reference.screen, std::string_view(&c, 1), false);
        }
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint8_t& pixel = expected.pixel((expected.cursor_column - 1) * 8 + x,
                                                (expected.cursor_row - 1) * 16 + y);
                pixel = static_cast<uint8_t>((pixel ^ expected.foreground) & 15);
            }
        }
        ScreenPage& shown = console.screen.active();
        if (shown.pixels != expected.pixels) {
            fail("the page differs from the printed line", line);
        }
        if (shown.cursor_row != expected.cursor_row ||
            shown.cursor_column != expected.cursor_column) {
            fail("the cursor differs from the printed line", line);
        }
    }

    void poll() {
        // Poll k comes after key k - 1 was handled (the first before any key).
        if (polls > 0) {
            check_screen(accepted[polls - 1]);
        }
        Key next = polls < keys.size() ? keys[polls] : Key{13, 0x1C};
        ++polls;
        if (polls > keys.size() + 1) {
            fail("the input did not end at Enter", accepted.empty() ? "" : accepted.back());
        }
        console.keys.push(next.character, next.scan);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    static Run* run = new Run;  // pages are large; one console serves every input
    run->polls = 0;
    run->keys.clear();
    for (size_t i = 2; i < size && run->keys.size() < 400; ++i) {
        run->keys.push_back(key_for(data[i]));
    }
    run->row = 1 + data[1] % 29;
    run->column = 1 + (data[1] * 7) % 80;

    Storage storage, expected;
    std::vector<InputTarget> targets = targets_for(data[0], storage);
    std::vector<InputTarget> expected_targets = targets_for(data[0], expected);
    for (const InputTarget& target : expected_targets) {
        clear_target(target);
    }
    run->accepted = accepted_lines(run->keys, expected_targets);

    ScreenPage& page = run->console.screen.active();
    page.pixels = run->background;
    page.cursor_row = static_cast<int16_t>(run->row);
    page.cursor_column = static_cast<int16_t>(run->column);
    page.holding_cursor = 0;
    input_values(run->console, targets, false);

    if (run->polls != run->keys.size() + 1) {
        fail("keys were lost", run->accepted.empty() ? "" : run->accepted.back());
    }
    if (std::memcmp(&storage.single, &expected.single, sizeof storage.single) != 0 ||
        storage.whole != expected.whole || storage.small != expected.small ||
        std::memcmp(&storage.real, &expected.real, sizeof storage.real) != 0 ||
        storage.text != expected.text) {
        fail("the targets differ from the rules",
             run->accepted.empty() ? "" : run->accepted.back());
    }
    return 0;
}
