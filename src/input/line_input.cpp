// Typed-line input: the keys, the echo, deletions and the targets' values.
#include "input/line_input.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/key_input.h"
#include "input/input_check.h"
#include "input/input_cursor.h"
#include "screen/text.h"

namespace {

constexpr int32_t kSavedScreenMemory = 516;
constexpr int32_t kWorkPageMemory = 517;
constexpr size_t kLongestLine = 255;

struct SavedCursor {
    int16_t column = 1;
    int16_t row = 1;
    uint8_t holding = 0;
};

// The state of one input_values call.
struct LineInput {
    LineInput(Console& console_in, std::span<const InputTarget> targets_in)
        : console(console_in), targets(targets_in) {}

    Console& console;
    std::span<const InputTarget> targets;
    bool whole_line = false;
    int saved_screen = -1;  // negated handles of the two page copies
    int work_page = -1;
    SavedCursor cursor;
    std::string input_line;
    std::string accepted_line;
    int pending_blanks = 0;
};

bool stop_ordered(const Console& console) {
    return console.flags.stop_ordered.load() != 0;
}

void print_character(Screen& screen, char c) {
    print_text(screen, std::string_view(&c, 1), false);
}

// Rebuilds the echo after a deletion: the screen as it was before the input,
// with the remaining line printed again on a copy and copied back whole, so a
// line that wrapped or scrolled comes back exactly.
void redraw_input_line(LineInput& input) {
    Screen& screen = input.console.screen;
    int remembered = screen.active_handle();
    screen.copy_page(input.saved_screen, input.work_page);
    {
        auto guard = screen.lock();
        screen.set_active(-input.work_page);
        ScreenPage& work = screen.active();
        work.cursor_column = input.cursor.column;
        work.cursor_row = input.cursor.row;
        work.holding_cursor = input.cursor.holding;
    }
    for (char c : input.input_line) {
        print_character(screen, c);
    }
    int16_t column, row;
    uint8_t holding;
    {
        auto guard = screen.lock();
        ScreenPage& work = screen.active();
        column = work.cursor_column;
        row = work.cursor_row;
        holding = work.holding_cursor;
        screen.set_active(remembered);
    }
    screen.copy_page(input.work_page, -remembered);
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    page.cursor_column = column;
    page.cursor_row = row;
    // The held flag goes with the position: without it, a line that ended
    // on column 80 would have its next character printed over its last.
    page.holding_cursor = holding;
}

// Waits for a one-character key, showing the input cursor meanwhile. Empty
// when the host ordered the stop.
std::optional<char> wait_for_key(LineInput& input) {
    Console& console = input.console;
    InputCursor cursor(console.screen);
    cursor.update(console.clock.ticks());
    std::string key;
    while (key.size() != 1) {
        if (stop_ordered(console)) {
            return std::nullopt;
        }
        if (input.pending_blanks > 0) {
            --input.pending_blanks;
            key.assign(1, ' ');
            continue;
        }
        console.clock.delay(10);
        if (stop_ordered(console)) {
            return std::nullopt;
        }
        cursor.update(console.clock.ticks());
        key = read_key(console);
    }
    cursor.hide();
    return key[0];
}

bool ignored_control(unsigned char c) {
    return c == 10 || c == 11 || c == 12 || (c >= 28 && c <= 31);
}

void wait_for_one_refresh(Console& console) {
    console.flags.auto_display.store(-1);
    // Headless nobody refreshes; the stop order ends the wait there too.
    while (console.flags.auto_display.load() != 0 && !stop_ordered(console)) {
        console.clock.delay(1);
    }
}

// input_values says what it types into for as long as it runs.
class TypingContext {
  public:
    TypingContext(Console& console, std::span<const InputTarget> targets)
        : context_(console.input_context), before_(context_.load(std::memory_order_relaxed)) {
        const bool text = !targets.empty() && (targets.front().type_code & kInputText) != 0;
        context_.store(text ? InputContext::kTypingText : InputContext::kTypingNumber,
                       std::memory_order_relaxed);
    }
    ~TypingContext() { context_.store(before_, std::memory_order_relaxed); }
    TypingContext(const TypingContext&) = delete;
    TypingContext& operator=(const TypingContext&) = delete;

  private:
    std::atomic<InputContext>& context_;
    InputContext before_;
};

}  // namespace

void input_values(Console& console, std::span<const InputTarget> targets, bool line_end) {
    if (console.errors.pending()) {
        return;
    }
    const TypingContext typing(console, targets);
    Screen& screen = console.screen;
    if (screen.page(screen.active_handle()) == nullptr) {
        return;  // no display mode yet: nothing to type on
    }
    int32_t saved_auto_display = console.flags.auto_display.load();
    console.flags.auto_display.store(1);
    int saved_source = screen.source_handle();
    LineInput input(console, targets);
    {
        auto guard = screen.lock();
        screen.set_source(screen.active_handle());
    }
    input.saved_screen = screen.duplicate_page();
    if (input.saved_screen == -1) {
        screen.set_source(saved_source);
        console.errors.raise(kSavedScreenMemory);
        return;
    }
    input.work_page = screen.duplicate_page();
    if (input.work_page == -1) {
        screen.free_page(input.saved_screen);
        screen.set_source(saved_source);
        console.errors.raise(kWorkPageMemory);
        return;
    }
    uint8_t saved_cursor_visible;
    {
        auto guard = screen.lock();
        ScreenPage& page = screen.active();
        input.cursor = {page.cursor_column, page.cursor_row, page.holding_cursor};
        saved_cursor_visible = page.cursor_visible;
        page.cursor_visible = 1;
    }
    input.whole_line = whole_line_mode(targets);
    for (const InputTarget& target : targets) {
        clear_target(target);
    }

    for (;;) {
        if (!validate_input_line(input.input_line, targets, input.whole_line) &&
            !input.input_line.empty()) {
            input.input_line.pop_back();
            redraw_input_line(input);
            continue;
        }
        input.accepted_line = input.input_line;
        std::optional<char> key = wait_for_key(input);
        if (!key) {
            return;  // the program is stopping: nothing is restored
        }
        unsigned char c = static_cast<unsigned char>(*key);
        if (c == 13) {
            break;
        }
        if (c == 8) {
            if (!input.input_line.empty()) {
                input.input_line.pop_back();
                redraw_input_line(input);
            }
        } else if (c == 7) {
            print_character(screen, '\a');
        } else if (c == 9) {
            input.pending_blanks = 8 - static_cast<int>(input.accepted_line.size() % 8);
        } else if (ignored_control(c)) {
            // cursor movement, form feed and line feed do nothing here
        } else if (input.accepted_line.size() < kLongestLine) {
            input.accepted_line += *key;
            print_character(screen, *key);
            input.input_line = input.accepted_line;
        }
    }

    if (line_end) {
        print_text(screen, "", true);
    }
    {
        auto guard = screen.lock();
        screen.active().cursor_visible = saved_cursor_visible;
    }
    screen.free_page(input.saved_screen);
    screen.free_page(input.work_page);
    if (saved_auto_display == 0) {
        wait_for_one_refresh(console);
    }
    auto guard = screen.lock();
    screen.set_source(saved_source);
}
