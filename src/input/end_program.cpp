// end_program: the last line and the wait for a fresh key.
#include "input/end_program.h"
#include "console/checkpoint.h"
#include "console/key_input.h"
#include "screen/text.h"

namespace {

// end_program's waits sleep this long a turn rather than spin: the poll of
// typed input, short enough that the key is taken at once and long enough
// that the wait costs well under 2 % of a core (1 ms turns cost 3-5 %).
constexpr uint32_t kWaitTurn = 10;

// Console output goes to the display page, with the print view on its last
// text row alone.
void print_on_last_row(Screen& screen) {
    auto guard = screen.lock();
    ScreenPage* page = screen.display();
    if (page == nullptr) {
        return;
    }
    screen.set_active(screen.display_handle());
    const int16_t rows = static_cast<int16_t>(page->text_rows());
    page->view_top_row = rows;
    page->view_bottom_row = rows;
    page->cursor_row = rows;
    page->cursor_column = 1;
}

}  // namespace

void end_program(Console& console) {
    // Keys typed before the message do not end the program; a key typed once
    // it is on the page does, however soon after. So the keys waiting now
    // are the ones thrown away, each taken with read_key's yield alone: the
    // page may show the message at any moment from here on.
    const size_t typed_before = console.keys.size();
    print_on_last_row(console.screen);
    print_text(console.screen, "", true);
    print_text(console.screen, "Press any key to continue", false);
    if (console.observer != nullptr) {
        console.observer->game_over();
    }

    for (size_t key = 0; key < typed_before && !read_key(console).empty(); ++key) {
        stop_if_ordered(console);
    }
    console.flags.auto_display.store(1);
    do {
        console.clock.delay(kWaitTurn);
        stop_if_ordered(console);
    } while (read_key(console).empty());

    console.flags.exit_requested.store(1);
    stop_program_thread(console);
}
