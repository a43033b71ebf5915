#pragma once

#include <string>

#include "console/console_flags.h"
#include "console/runtime_error.h"
#include "console/screen.h"
#include "screen/font.h"
#include "support/fakes.h"

// A screen of its own in a display mode (12 unless told otherwise), with the
// error state a test can read and clear and the tones its bell sounded.
struct TextScreen {
    explicit TextScreen(int mode = 12) { screen.set_screen_mode(mode, 0, 0, 0, 1); }

    ScreenPage& page() { return screen.active(); }

    ConsoleFlags flags;
    ErrorState errors{flags};
    RecordingBell bell;
    HeadlessClock clock;
    Screen screen{errors, flags, &bell, &clock};
};

// True when the 8x16 cell at (row, column) shows glyph `code` in these colours.
inline bool cell_shows(const ScreenPage& page, int row, int column, uint8_t code,
                       uint32_t foreground, uint32_t background) {
    const uint8_t* rows = glyph_rows(16, code);
    for (int r = 0; r < 16; ++r) {
        for (int p = 0; p < 8; ++p) {
            bool set = rows[r] & (0x80 >> p);
            if (page.pixel((column - 1) * 8 + p, (row - 1) * 16 + r) !=
                (set ? foreground : background)) {
                return false;
            }
        }
    }
    return true;
}

// The printable characters shown at a row, read back from the pixels ('?' for
// a cell that shows none of them in these colours).
inline std::string text_at(const ScreenPage& page, int row, int column, int length,
                           uint32_t foreground = 15, uint32_t background = 0) {
    std::string text;
    for (int at = column; at < column + length; ++at) {
        char shown = '?';
        for (int code = 32; code < 127; ++code) {
            if (cell_shows(page, row, at, static_cast<uint8_t>(code), foreground, background)) {
                shown = static_cast<char>(code);
                break;
            }
        }
        text += shown;
    }
    return text;
}
