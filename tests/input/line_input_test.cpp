/*
 * Drives input_values with scripted keys and checks the values stored, the picture on the page and
 * the settings left behind. In most tests a TypingConsole supplies the keys: a sleep of the line
 * input calls poll, which first lets on_poll inspect the page and then hands over one key, so the
 * effect of a key is seen at the next poll. The expected picture comes from a second console, on
 * which printed_page prints the accepted line. The random test takes its expected lines from
 * accepted_after_each_key, and the last test uses a real clock and a host thread instead.
 */
#include "input/line_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "console/steady_clock.h"
#include "input/input_check.h"
#include "screen/text.h"
#include "support/fakes.h"

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;

// A character of 0 with a nonzero scan code is an arrow or function key; typed sets the scan code
// to 0 throughout.
struct Key {
    uint8_t character;
    uint8_t scan;
};

std::vector<Key> typed(std::string_view text) {
    std::vector<Key> keys;
    for (char c : text) {
        keys.push_back({static_cast<uint8_t>(c), 0});
    }
    return keys;
}

// A mode-12 console whose clock hands over the next scripted key each time
// the line input polls. When the script runs dry the stop is ordered, so a
// test that forgets its Enter fails instead of hanging.
class TypingConsole {
  public:
    // Both hooks capture this, so the object must stay where it was built; a copy's hooks would
    // still point at the first object.
    TypingConsole() {
        console.errors.on_critical = [this](const CriticalError& error) {
            criticals.push_back(error.code);
        };
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        clock.on_delay = [this] { poll(); };
    }

    // Keys are appended, so several script and press calls build one sequence, usually closed by
    // press(kEnter).
    void script(const std::vector<Key>& keys) {
        pending.insert(pending.end(), keys.begin(), keys.end());
    }
    void script(std::string_view text) { script(typed(text)); }
    void press(uint8_t character, uint8_t scan = 0) { pending.push_back({character, scan}); }

    ScreenPage& page() { return console.screen.active(); }

    // The clock and dialogs are declared before the console because members are built in that
    // order and the console is constructed from them.
    HeadlessClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    std::deque<Key> pending;
    std::vector<int32_t> criticals;
    bool ran_dry = false;
    // Called at each poll before the next key is handed over.
    std::function<void()> on_poll;

  private:
    static constexpr int kDryPollsBeforeStop = 100;
    int dry_polls = 0;
    uint32_t last_poll = 0;

    void poll() {
        // read_key yields with a zero delay; only the waits' sleeps are polls.
        if (clock.now == last_poll) {
            return;
        }
        last_poll = clock.now;
        // The hook runs before the next key is pushed, so it sees the page as the previous key
        // left it.
        if (on_poll) {
            on_poll();
        }
        // A key that has not been taken yet holds the script back, so keys arrive one at a time
        // and each gets its own poll.
        if (!console.keys.empty()) {
            return;
        }
        if (pending.empty()) {
            // The stop is ordered once, at the 100th poll without a key. That leaves room for
            // sleeps that go on after the last key has been taken.
            if (++dry_polls == kDryPollsBeforeStop) {
                ran_dry = true;
                console.flags.stop_ordered.store(1);
            }
            return;
        }
        console.keys.push(pending.front().character, pending.front().scan);
        pending.pop_front();
    }
};

void type_line(TypingConsole& typing, std::span<const InputTarget> targets) {
    input_values(typing.console, targets, true);
    EXPECT_FALSE(typing.ran_dry) << "the key script ended before Enter";
}

// The pixels of a page on which `line` was printed from (row, column) over
// `background`, and where the cursor was left.
struct Printed {
    std::vector<uint8_t> pixels;
    int row = 0, column = 0;
    uint32_t foreground = 0;
};
// Builds the expected picture on a console of its own, so the page under test is not touched. An
// empty background keeps the fresh mode-12 page. The cursor position is read back after printing,
// so wrapping and scrolling follow print_text rather than a second calculation here.
Printed printed_page(const std::vector<uint8_t>& background, int row, int column,
                     std::string_view line) {
    TypingConsole reference;
    ScreenPage& page = reference.page();
    if (!background.empty()) {
        page.pixels = background;
    }
    page.cursor_row = static_cast<int16_t>(row);
    page.cursor_column = static_cast<int16_t>(column);
    for (char c : line) {
        print_text(reference.console.screen, std::string_view(&c, 1), false);
    }
    return {page.pixels, page.cursor_row, page.cursor_column, page.foreground};
}

// The steady input cursor: the cell at the cursor inverted against the
// foreground colour.
void invert_cell(Printed& screen) {
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Rows and columns count from 1, cells are 8 by 16 and a pixel row is 640 long. Row 3,
            // column 11 starts at (2 * 16) * 640 + 10 * 8 = 20560.
            size_t at = static_cast<size_t>((screen.row - 1) * 16 + y) * 640 +
                        static_cast<size_t>((screen.column - 1) * 8 + x);
            screen.pixels[at] = static_cast<uint8_t>((screen.pixels[at] ^ screen.foreground) & 15);
        }
    }
}

TEST(LineInput, SingleTargetKeystrokes) {
    struct Case {
        const char* keys;
        const char* shown;  // the accepted line left on the page
        float value;
    };
    // A key is refused when the line with it would not be valid, and typing goes on from the line
    // before it. In 1E39 the 9 would exceed the range of a float, which leaves 1E3 = 1000; 3.41E38
    // is likewise just above the largest float, about 3.4028E38, and ends as 3.41E3 = 3410.
    // Unfinished lines must pass too: 1E has to be accepted on the way to 1E3, and a lone minus
    // sign gives 0.
    const Case cases[] = {
        {"12a", "12", 12.0f},
        {"-", "-", 0.0f},
        {"&H1F", "&H1F", 31.0f},
        {"1E39", "1E3", 1000.0f},
        {"1E38", "1E38", 1e38f},
        {"3.4E38", "3.4E38", 3.4e38f},
        {"3.41E38", "3.41E3", 3410.0f},
        {"123456789", "123456789", 123456789.0f},
        {"1234567.89", "1234567.8", 1234567.8f},
        {"1,2", "12", 12.0f},
        {"0 5", "0", 0.0f},  // the blank, then the 5 after a lone 0, are refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TypingConsole typing;
        // Starts at a value that no case expects, so a target that is not written shows up.
        float value = -1.0f;
        typing.script(c.keys);
        typing.press(kEnter);
        InputTarget target = InputTarget::single(&value);
        type_line(typing, {&target, 1});
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(typing.page().pixels == printed_page({}, 1, 1, c.shown).pixels);
    }
}

TEST(LineInput, NameKeystrokes) {
    struct Case {
        std::vector<Key> keys;
        std::string name;
    };
    // A comma is refused unless the text began with a quote; the enclosing quotes are dropped from
    // the value, and nothing may follow the closing one. A quote inside unquoted text is an
    // ordinary character. A Tab fills up to the next multiple of 8: from abc, 3 characters long,
    // it adds 5 blanks. Codes 10, 12 and 31 are ignored, while 27 is kept as a character. Its
    // literal is split in two because \x1ba would be read as one longer hex escape.
    const Case cases[] = {
        {typed("Jo,e"), "Joe"},
        {typed("\"Jo, e\""), "Jo, e"},
        {typed("Jo\"e"), "Jo\"e"},
        {typed("\"Jo\"x"), "Jo"},
        {{{kTab, 0x0F}, {'x', 0}}, "        x"},
        {typed("abc\tx"), "abc     x"},
        {{{kBackspace, 0x0E}, {'a', 0}}, "a"},
        {typed("ab\bc"), "ac"},
        {{{'a', 0}, {0, 0x4B}, {0, 0x3B}, {10, 0}, {12, 0}, {31, 0}, {'b', 0}}, "ab"},
        {typed("a\ab"), "ab"},  // the bell rings and adds nothing
        {typed("\x1b"
               "a"),
         "\x1b"
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingConsole typing;
        std::string name = "old";
        typing.script(c.keys);
        typing.press(kEnter);
        InputTarget target = InputTarget::text(&name);
        type_line(typing, {&target, 1});
        EXPECT_EQ(name, c.name);
    }
}

TEST(LineInput, TabInNumbersAddsNothing) {
    TypingConsole typing;
    float value = -1;
    // The blanks of the Tab are refused in a number, so the 2 directly follows the 1.
    typing.script("1\t2");
    typing.press(kEnter);
    InputTarget target = InputTarget::single(&value);
    type_line(typing, {&target, 1});
    EXPECT_EQ(value, 12.0f);
}

TEST(LineInput, LongestLineIs255Characters) {
    TypingConsole typing;
    std::string name;
    // The 45 characters past the limit are refused, and Enter must still work on the full line.
    typing.script(std::string(300, 'x'));
    typing.press(kEnter);
    InputTarget target = InputTarget::text(&name);
    type_line(typing, {&target, 1});
    EXPECT_EQ(name, std::string(255, 'x'));
}

TEST(LineInput, SeveralTargets) {
    TypingConsole typing;
    float number = -1;
    std::string name;
    int16_t whole = -1;
    // The comma between the quotes belongs to the text. With the comma after -12 refused, the 9
    // joins the number and makes it -129.
    typing.script("7,\"a,b\",-12,9");  // the comma after the last item is refused
    typing.press(kEnter);
    InputTarget targets[] = {InputTarget::single(&number), InputTarget::text(&name),
                             InputTarget::int16(&whole)};
    type_line(typing, targets);
    EXPECT_EQ(number, 7.0f);
    EXPECT_EQ(name, "a,b");
    EXPECT_EQ(whole, -129);
}

TEST(LineInput, LineEndLeavesTheCursorBelowTheText) {
    TypingConsole typing;
    typing.page().cursor_row = 4;
    typing.page().cursor_column = 75;
    std::string name;
    typing.script("abcdefghij");
    typing.press(kEnter);
    InputTarget target = InputTarget::text(&name);
    type_line(typing, {&target, 1});
    // Columns 75 to 80 take abcdef and row 5 takes ghij; ending the line then moves the cursor to
    // the start of row 6.
    EXPECT_EQ(typing.page().cursor_row, 6);
    EXPECT_EQ(typing.page().cursor_column, 1);
}

// A picture to type over, so that a faulty restore shows.
std::vector<uint8_t> stripes(const ScreenPage& page) {
    std::vector<uint8_t> pixels(page.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The colour is the pixel row plus a third of the x position, modulo 16. Pixel 643 is row
        // 1, x 3 and gets 1 + 1 = 2. Neighbouring rows differ, so a restore that is one row off is
        // noticed.
        pixels[i] = static_cast<uint8_t>((i / 640 + i % 640 / 3) % 16);
    }
    return pixels;
}

TEST(LineInput, EveryKeystrokeShowsTheAcceptedLineWithTheCursor) {
    struct Case {
        const char* name;
        int row, column;
        std::vector<Key> keys;
        std::vector<std::string> accepted;  // after each key
        bool number;
    };
    std::vector<Key> wrap_keys = typed("abcdefghijklmnop");
    std::vector<std::string> wrap_lines;
    // The 16 letters build the line up, 16 Backspaces take it down again, and one more on the
    // empty line must change nothing: 33 keys and 33 expected lines.
    for (size_t n = 1; n <= 16; ++n) {
        wrap_lines.push_back(std::string("abcdefghijklmnop").substr(0, n));
    }
    for (int n = 15; n >= 0; --n) {
        wrap_keys.push_back({kBackspace, 0x0E});
        wrap_lines.push_back(std::string("abcdefghijklmnop").substr(0, n));
    }
    wrap_keys.push_back({kBackspace, 0x0E});
    wrap_lines.push_back("");
    // From column 70, eleven letters fill the row and five go to the next. From column 78, 1.5
    // ends on column 80, and the refused x must leave picture and cursor as they were. From column
    // 77, abcd fills the row and e goes below; the Backspace returns to the full row before f is
    // typed.
    const Case cases[] = {
        {"number", 3, 10, typed("12a3"), {"1", "12", "12", "123"}, true},
        {"wraps onto the next row and back", 5, 70, wrap_keys, wrap_lines, false},
        {"scrolls at the bottom and back", 29, 75, wrap_keys, wrap_lines, false},
        {"refused at column 80", 7, 78, typed("1.5x"), {"1", "1.", "1.5", "1.5"}, true},
        {"held on column 80 after a deletion",
         8,
         77,
         typed("abcde\bf"),
         {"a", "ab", "abc", "abcd", "abcde", "abcd", "abcdf"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypingConsole typing;
        std::vector<uint8_t> background = stripes(typing.page());
        typing.page().pixels = background;
        typing.page().cursor_row = static_cast<int16_t>(c.row);
        typing.page().cursor_column = static_cast<int16_t>(c.column);
        typing.script(c.keys);
        typing.press(kEnter);
        size_t step = 0;
        size_t polls = 0;
        // The first poll comes before any key, so there is nothing to compare yet. Later polls
        // compare the result of the key handed over at the poll before.
        typing.on_poll = [&] {
            ++polls;
            if (!typing.console.keys.empty() || polls == 1) {
                return;  // the key handed over has not been taken yet
            }
            ASSERT_LT(step, c.accepted.size());
            SCOPED_TRACE("after key " + std::to_string(step + 1));
            // The whole line is printed afresh over the original background, so anything left from
            // a refused or deleted character makes the pictures differ.
            Printed expected = printed_page(background, c.row, c.column, c.accepted[step]);
            invert_cell(expected);
            EXPECT_TRUE(typing.page().pixels == expected.pixels);
            EXPECT_EQ(typing.page().cursor_row, expected.row);
            EXPECT_EQ(typing.page().cursor_column, expected.column);
            ++step;
        };
        float number = 0;
        std::string text;
        InputTarget target = c.number ? InputTarget::single(&number) : InputTarget::text(&text);
        input_values(typing.console, {&target, 1}, false);
        EXPECT_FALSE(typing.ran_dry);
        // The poll that hands over Enter first checks the last scripted key, so each expected line
        // has been compared by now.
        EXPECT_EQ(step, c.accepted.size());
        // After Enter the cursor is gone and the line stays.
        EXPECT_TRUE(typing.page().pixels ==
                    printed_page(background, c.row, c.column, c.accepted.back()).pixels);
    }
}

// The accepted line after each key by the rules alone, as the line input
// should show it; a Tab counts with its blanks as one key.
std::vector<std::string> accepted_after_each_key(const std::vector<Key>& keys,
                                                 std::span<const InputTarget> targets) {
    bool whole_line = whole_line_mode(targets);
    std::vector<std::string> lines;
    std::string line;
    // Drops characters from the end until the line is valid. This relies on the empty line being
    // valid, as pop_back must not be called on an empty string. The last line validated is the
    // accepted one, so the targets end up with its values.
    auto settle = [&] {
        while (!validate_input_line(line, targets, whole_line)) {
            line.pop_back();
        }
    };
    for (Key key : keys) {
        if (key.character == 0 && key.scan != 0) {
            // arrows and function keys do nothing
        } else if (key.character == kBackspace) {
            if (!line.empty()) {
                line.pop_back();
            }
        } else if (key.character == kTab) {
            // The number of blanks is fixed before the loop, from the length when Tab was pressed.
            // Each blank is checked by itself: a refused one is taken off again, so in a number
            // the line stays as it was.
            for (size_t blanks = 8 - line.size() % 8; blanks > 0; --blanks) {
                if (line.size() < 255) {
                    line += ' ';
                }
                settle();
            }
        } else if (key.character == 10 || key.character == 11 || key.character == 12 ||
                   (key.character >= 28 && key.character <= 31)) {
            // ignored control codes
        } else if (line.size() < 255) {
            line += static_cast<char>(key.character);
        }
        settle();
        lines.push_back(line);
    }
    return lines;
}

TEST(LineInput, RandomKeysKeepThePageOnTheAcceptedLine) {
    // The fixed seed and the plain remainders, instead of library distributions, give the same
    // keys on every run and platform.
    std::mt19937 random(20261222);
    const std::string alphabet = "0123456789.-+EeDd&HhOo,\" a";
    const Key specials[] = {
        {kBackspace, 0x0E}, {kTab, 0x0F}, {0, 0x48}, {12, 0}, {30, 0}, {200, 0}};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Key> keys;
        for (int n = 0; n < 40; ++n) {
            uint32_t pick = random() % 10;
            // About seven keys in ten come from the alphabet, which is chosen to form numbers, &H
            // and &O prefixes, exponents, quotes and commas; the rest are editing, ignored and
            // high character codes.
            if (pick < 7) {
                keys.push_back({static_cast<uint8_t>(alphabet[random() % alphabet.size()]), 0});
            } else {
                keys.push_back(specials[random() % std::size(specials)]);
            }
        }
        float number = 0, expected_number = 0;
        std::string text, expected_text;
        int16_t whole = 0, expected_whole = 0;
        // Two sets of targets keep the results apart: input_values fills one and the rules alone
        // fill the other, and they are compared at the end of the round.
        std::vector<InputTarget> targets, expected_targets;
        switch (round % 4) {
            case 0:
                targets = {InputTarget::single(&number)};
                expected_targets = {InputTarget::single(&expected_number)};
                break;
            case 1:
                targets = {InputTarget::text(&text)};
                expected_targets = {InputTarget::text(&expected_text)};
                break;
            case 2:
                targets = {InputTarget::int16(&whole)};
                expected_targets = {InputTarget::int16(&expected_whole)};
                break;
            default:
                targets = {InputTarget::single(&number), InputTarget::text(&text)};
                expected_targets = {InputTarget::single(&expected_number),
                                    InputTarget::text(&expected_text)};
                break;
        }
        std::vector<std::string> accepted = accepted_after_each_key(keys, expected_targets);

        TypingConsole typing;
        int row = 1 + static_cast<int>(random() % 29);
        int column = 1 + static_cast<int>(random() % 80);
        std::vector<uint8_t> background = stripes(typing.page());
        typing.page().pixels = background;
        typing.page().cursor_row = static_cast<int16_t>(row);
        typing.page().cursor_column = static_cast<int16_t>(column);
        typing.script(keys);
        typing.press(kEnter);
        size_t polls = 0;
        bool all_same = true;
        typing.on_poll = [&] {
            // The increment comes first, so at the second poll polls is 2 and index 0 is the line
            // after the first key. The first poll is skipped before polls - 2 could wrap around.
            // After one mismatch the rest of the round is not compared, which keeps the report to
            // the first bad key.
            if (polls++ == 0 || polls - 2 >= accepted.size() || !all_same) {
                return;
            }
            Printed expected = printed_page(background, row, column, accepted[polls - 2]);
            invert_cell(expected);
            all_same = typing.page().pixels == expected.pixels &&
                       typing.page().cursor_row == expected.row &&
                       typing.page().cursor_column == expected.column;
            EXPECT_TRUE(all_same) << "after key " << polls - 1 << ", accepted \""
                                  << accepted[polls - 2] << "\"";
        };
        input_values(typing.console, targets, false);
        EXPECT_FALSE(typing.ran_dry);
        // One poll hands over each key and one more hands over Enter. A different count would mean
        // that keys and polls are out of step and the comparisons above used the wrong lines.
        EXPECT_EQ(polls, keys.size() + 1);
        // Compares the bytes, so 0 and -0 count as different, which == would not notice.
        EXPECT_EQ(std::memcmp(&number, &expected_number, sizeof number), 0);
        EXPECT_EQ(text, expected_text);
        EXPECT_EQ(whole, expected_whole);
    }
}

TEST(LineInput, StopOrderDuringTheWaitReturnsAtOnce) {
    TypingConsole typing;
    float value = -1;
    typing.script("42");  // no Enter: the fixture orders the stop when the keys run out
    InputTarget target = InputTarget::single(&value);
    // type_line is not used here because it expects the script not to run dry.
    input_values(typing.console, {&target, 1}, true);
    EXPECT_TRUE(typing.ran_dry);
    EXPECT_EQ(value, 42.0f);  // the value of the line typed so far
}

TEST(LineInput, PendingErrorLeavesTargetsUntouched) {
    TypingConsole typing;
    typing.console.errors.raise(kOverflow);
    float value = 3;
    InputTarget target = InputTarget::single(&value);
    input_values(typing.console, {&target, 1}, true);
    EXPECT_EQ(value, 3.0f);
    // No delay at all: the call returns before it waits for a key.
    EXPECT_EQ(typing.clock.delays, 0);
}

TEST(LineInput, RestoresSettingsAndReleasesThePageCopies) {
    TypingConsole typing;
    // Set to 0 before the call, so the check below shows that typing leaves the setting as it was
    // found.
    typing.page().cursor_visible = 0;
    int page_handle = typing.console.screen.active_handle();
    typing.script("x");
    typing.press(kEnter);
    std::string name;
    InputTarget target = InputTarget::text(&name);
    type_line(typing, {&target, 1});
    EXPECT_EQ(typing.console.screen.active_handle(), page_handle);
    EXPECT_EQ(typing.console.screen.source_handle(), page_handle);
    EXPECT_EQ(typing.page().cursor_visible, 0);
    EXPECT_EQ(typing.console.flags.auto_display.load(), 1);
    // The copies are gone: the next copy takes the first free handle again.
    int copy = typing.console.screen.duplicate_page();
    // Copies get negative handles: a page with handle 0 would get -1 for its first copy. A copy
    // still held from the typing would occupy that handle and push this one to another.
    EXPECT_EQ(copy, -(page_handle + 1));
}

TEST(LineInput, WaitsForOneRefreshWhenTheDisplayWasOff) {
    TypingConsole typing;
    typing.console.flags.auto_display.store(0);
    int refresh_after = -1;
    typing.script("x");
    typing.press(kEnter);
    typing.on_poll = [&] {
        int32_t state = typing.console.flags.auto_display.load();
        // A state of -1 asks the host for a refresh, and storing 0 answers it. The poll that first
        // sees -1 sets the count to 3 and lowers it to 2; the second lowers it to 1 and the third
        // to 0, which gives the answer.
        if (state == -1 && refresh_after < 0) {
            refresh_after = 3;  // the host refreshes a few milliseconds later
        }
        if (state == -1 && --refresh_after == 0) {
            typing.console.flags.auto_display.store(0);
        } else {
            EXPECT_NE(state, 0) << "the display must stay on while typing";
        }
    };
    std::string name;
    InputTarget target = InputTarget::text(&name);
    type_line(typing, {&target, 1});
    EXPECT_EQ(typing.console.flags.auto_display.load(), 0);
    // 0 means that the request was made and answered; without a request it would still be -1.
    EXPECT_EQ(refresh_after, 0);
}

// The line input on the program thread while a host thread copies the
// display page, delivers keys and answers the refresh handshake, as the
// real host loop does. Run under ThreadSanitizer this checks the sharing.
TEST(LineInputThreads, TypingWhileTheHostRefreshes) {
    SteadyClock clock;
    HeadlessDialogs dialogs;
    Console console(clock, dialogs);
    console.screen.set_screen_mode(12, 0, 0, 0, 1);
    console.flags.auto_display.store(0);
    std::atomic<bool> done{false};
    std::thread host([&] {
        const std::string keys = "Jo\bim\r";
        size_t next = 0;
        std::vector<uint8_t> window;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done.load()) {
            {
                // The lock covers only the copying of the pixels, and its block ends before the
                // keys and the sleep, so the program thread is not held up by them.
                auto guard = console.screen.lock();
                if (ScreenPage* page = console.screen.display()) {
                    window = page->pixels;
                }
            }
            // The index moves on only when push accepts the key; otherwise the same key is tried
            // again on the next turn.
            if (next < keys.size() && console.keys.push(static_cast<uint8_t>(keys[next]), 0)) {
                ++next;
            }
            // A failed exchange overwrites this variable with the current state, so it is set to
            // -1 anew on every turn. Only a pending request becomes 0; other states are left
            // alone.
            int32_t refresh_asked = -1;
            console.flags.auto_display.compare_exchange_strong(refresh_asked, 0);
            if (std::chrono::steady_clock::now() > give_up) {
                console.flags.stop_ordered.store(1);  // never hang the test run
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::string name;
    InputTarget target = InputTarget::text(&name);
    input_values(console, {&target, 1}, true);
    // Must come before join, as the host loop runs until it sees done.
    done.store(true);
    host.join();
    // Shows that the typing ended by Enter and not by the 20-second limit.
    EXPECT_EQ(console.flags.stop_ordered.load(), 0);
    EXPECT_EQ(name, "Jim");
    EXPECT_EQ(console.flags.auto_display.load(), 0);
}

}  // namespace
