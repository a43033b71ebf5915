#pragma once

#include <cstdint>

#include "console/screen.h"

// The cell a graphics page's input cursor covers: the text cell at the
// cursor, one pixel wide for fonts above 31 and in modes 32 and 256.
struct CursorCell {
    int x = 0, y = 0, width = 0, height = 0;
};
CursorCell input_cursor_cell(const ScreenPage& page);

// Whether the cursor blinks on this page (512 ms on, 512 ms off) rather
// than staying on.
bool input_cursor_blinks(const ScreenPage& page);

// Inverts the cell's pixels against the foreground colour; doing it twice
// restores them. Reads through the source page, which input_values makes the
// active page. Parts outside the page are left out.
void invert_input_cursor(Screen& screen, const CursorCell& cell);

// The input cursor of one key wait on the active page. Text pages have none.
class InputCursor {
  public:
    explicit InputCursor(Screen& screen) : screen_(screen) {}
    ~InputCursor() { hide(); }
    InputCursor(const InputCursor&) = delete;
    InputCursor& operator=(const InputCursor&) = delete;

    // Draws or removes the cursor for the time `ticks` (milliseconds).
    void update(uint32_t ticks);
    void hide();

  private:
    Screen& screen_;
    bool drawn_ = false;
    CursorCell cell_;
};
