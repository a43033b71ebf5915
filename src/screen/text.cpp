// Text on the active page: locate, colours, clearing, printing glyphs and
// scrolling.
#include "screen/text.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "screen/font.h"

namespace {

constexpr uint8_t kCursorRight = 28;
constexpr uint8_t kCursorLeft = 29;
constexpr uint8_t kCursorUp = 30;
constexpr uint8_t kCursorDown = 31;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kHome = 11;
constexpr uint8_t kTab = 9;
constexpr uint8_t kBell = 7;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

constexpr int kTabWidth = 8;
constexpr int kZoneWidth = 14;
constexpr uint32_t kInPageTable = 2;

// The start-up text page grows to this many rows when a row past its view is
// located; the first 80 x 25 cells (4000 bytes) stay as they are.
constexpr int kTallTextRows = 50;
constexpr int kFirstTallRow = 26;
constexpr size_t kKeptTextBytes = 4000;

constexpr uint64_t kEveryByte = 0x0101010101010101;

// For each glyph row, its eight pixels in memory order: 0xFF where the glyph
// is set (bit 7 is the leftmost pixel).
using PixelRowMask = std::array<uint8_t, 8>;

constexpr std::array<PixelRowMask, 256> make_row_masks() {
    std::array<PixelRowMask, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int bit = 0; bit < 8; ++bit) {
            table[bits][bit] = (bits & (0x80 >> bit)) ? 0xFF : 0x00;
        }
    }
    return table;
}

constexpr std::array<PixelRowMask, 256> kRowMasks = make_row_masks();

// A text cell's attribute: foreground bits 0-3, background bits 0-2 in bits
// 4-6, foreground bit 4 (blink) in bit 7.
uint8_t cell_attribute(uint32_t foreground, uint32_t background) {
    return static_cast<uint8_t>((foreground & 15) | ((background & 7) << 4) |
                                ((foreground & 16) << 3));
}

size_t cell_offset(const ScreenPage& page, int row, int column) {
    return (static_cast<size_t>(row - 1) * page.width + (column - 1)) * 2;
}

void fill_text_rows(ScreenPage& page, int first_row, int last_row, uint8_t attribute) {
    for (size_t at = cell_offset(page, first_row, 1); at < cell_offset(page, last_row + 1, 1);
         at += 2) {
        page.pixels[at] = ' ';
        page.pixels[at + 1] = attribute;
    }
}

void fill_pixel_rows(ScreenPage& page, int first_y, int rows, uint32_t colour) {
    uint8_t value = static_cast<uint8_t>(colour & page.colour_mask);
    std::memset(page.pixels.data() + static_cast<size_t>(first_y) * page.width, value,
                static_cast<size_t>(rows) * page.width);
}

// Moves the print view up one text row in one block and blanks its last row.
void scroll_print_view(ScreenPage& page) {
    int top = page.view_top_row;
    int bottom = page.view_bottom_row;
    if (page.text_only) {
        size_t row_bytes = static_cast<size_t>(page.width) * 2;
        std::memmove(page.pixels.data() + cell_offset(page, top, 1),
                     page.pixels.data() + cell_offset(page, top + 1, 1),
                     static_cast<size_t>(bottom - top) * row_bytes);
        fill_text_rows(page, bottom, bottom, cell_attribute(page.foreground, page.background));
        return;
    }
    int cell_height = page.cell_height();
    size_t row_bytes = static_cast<size_t>(cell_height) * page.width;
    std::memmove(page.pixels.data() + static_cast<size_t>(top - 1) * row_bytes,
                 page.pixels.data() + static_cast<size_t>(top) * row_bytes,
                 static_cast<size_t>(bottom - top) * row_bytes);
    fill_pixel_rows(page, (bottom - 1) * cell_height, cell_height, page.background);
}

void next_line_on(ScreenPage& page) {
    page.cursor_row = static_cast<int16_t>(page.cursor_row + 1);
    page.cursor_column = 1;
    if (page.cursor_row <= page.view_bottom_row) {
        return;
    }
    scroll_print_view(page);
    page.cursor_row = page.view_bottom_row;
}

#if defined(__SSE2__)
// The 16 rows of a glyph as paint_rows writes them, two rows a register
// (SSE2, which every x86-64 processor has): each row's byte spread over its
// eight pixels, each pixel's own bit picked out, and the set pixels turned
// from the clear colour to the set one. About half the instructions of a
// row at a time.
void paint_sixteen_rows(uint8_t* line, size_t stride, const uint8_t* rows, uint64_t clear_row,
                        uint64_t turn_to_set) {
    // The bit of each pixel, the leftmost (bit 7) first in memory.
    const __m128i pixel_bits =
        _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i clear = _mm_set1_epi64x(static_cast<int64_t>(clear_row));
    const __m128i turn = _mm_set1_epi64x(static_cast<int64_t>(turn_to_set));
    // Rows r and r + 1, each of its byte repeated eight times, to the page.
    auto paint_pair = [&](__m128i pair, uint8_t* at) {
        const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(pair, pixel_bits), pixel_bits);
        const __m128i pixels = _mm_xor_si128(clear, _mm_and_si128(turn, set));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), pixels);
        _mm_storeh_pd(reinterpret_cast<double*>(at + stride), _mm_castsi128_pd(pixels));
    };
    // Each step doubles every byte: rows as pairs, then fours, then eights.
    const __m128i glyph = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
    const __m128i twos[2] = {_mm_unpacklo_epi8(glyph, glyph), _mm_unpackhi_epi8(glyph, glyph)};
    for (int half = 0; half < 2; ++half) {
        const __m128i fours[2] = {_mm_unpacklo_epi16(twos[half], twos[half]),
                                  _mm_unpackhi_epi16(twos[half], twos[half])};
        for (int quarter = 0; quarter < 2; ++quarter, line += 4 * stride) {
            paint_pair(_mm_unpacklo_epi32(fours[quarter], fours[quarter]), line);
            paint_pair(_mm_unpackhi_epi32(fours[quarter], fours[quarter]), line + 2 * stride);
        }
    }
}
#endif

// Paints glyph cells at the cursor of one page, with the font, colours and
// print mode the page has when it is made: those stay as they are for the
// length of a print.
class GlyphPainter {
  public:
    explicit GlyphPainter(const ScreenPage& page)
        : text_page_(page.text_only != 0),
          cell_width_(page.cell_width()),
          cell_height_(page.cell_height()),
          font_rows_(glyph_rows(cell_height_, 0)),
          set_(static_cast<uint8_t>(page.foreground & page.colour_mask)),
          clear_(static_cast<uint8_t>(page.background & page.colour_mask)),
          paint_set_(page.print_mode != 2),
          paint_clear_(page.print_mode != 1),
          attribute_(cell_attribute(page.foreground, page.background)),
          whole_rows_(!text_page_ && font_rows_ != nullptr && cell_width_ == 8 && paint_set_ &&
                      paint_clear_),
          clear_row_(clear_ * kEveryByte),
          turn_to_set_((set_ * kEveryByte) ^ clear_row_) {}

    void paint(ScreenPage& page, uint8_t code) const {
        if (whole_rows_) {
            // The game's case: the whole cell, one pixel per glyph bit, a row
            // of eight pixels at a time, each the clear colour with the set
            // pixels turned to the set colour. The 16 rows of the 8x16 font
            // as a count the compiler knows.
            if (cell_height_ == 16) {
                paint_rows(cell(page), page.width, glyph(code), 16);
            } else {
                paint_rows(cell(page), page.width, glyph(code), cell_height_);
            }
            return;
        }
        if (text_page_) {
            size_t at = cell_offset(page, page.cursor_row, page.cursor_column);
            page.pixels[at] = code;
            page.pixels[at + 1] = attribute_;
            return;
        }
        if (font_rows_ == nullptr) {
            return;
        }
        // Double-width fonts paint every glyph pixel twice across.
        const uint8_t* rows = glyph(code);
        uint8_t* line = cell(page);
        const size_t pixel_width = size_t(cell_width_) / 8;
        for (int r = 0; r < cell_height_; ++r, line += page.width) {
            uint8_t bits = rows[r];
            for (int bit = 0; bit < 8; ++bit) {
                bool is_set = bits & (0x80 >> bit);
                if (is_set ? paint_set_ : paint_clear_) {
                    std::memset(line + bit * pixel_width, is_set ? set_ : clear_, pixel_width);
                }
            }
        }
    }

  private:
    const uint8_t* glyph(uint8_t code) const { return font_rows_ + size_t{code} * 16; }
    // The top-left pixel of the cursor's cell.
    uint8_t* cell(ScreenPage& page) const {
        return page.pixels.data() +
               static_cast<size_t>(page.cursor_row - 1) * cell_height_ * page.width +
               static_cast<size_t>(page.cursor_column - 1) * cell_width_;
    }
    // Whole rows of eight pixels; everything in locals, so that no store
    // to the page makes the compiler read them again.
    void paint_rows(uint8_t* line, size_t stride, const uint8_t* rows, int count) const {
        const uint64_t clear_row = clear_row_;
        const uint64_t turn_to_set = turn_to_set_;
#if defined(__SSE2__)
        if (count == 16) {
            paint_sixteen_rows(line, stride, rows, clear_row, turn_to_set);
            return;
        }
#endif
        for (int r = 0; r < count; ++r, line += stride) {
            uint64_t set_bytes;
            std::memcpy(&set_bytes, kRowMasks[rows[r]].data(), sizeof set_bytes);
            const uint64_t row = clear_row ^ (turn_to_set & set_bytes);
            std::memcpy(line, &row, sizeof row);
        }
    }

    bool text_page_;
    int cell_width_;
    int cell_height_;
    const uint8_t* font_rows_;  // the rows of glyph 0; each glyph 16 bytes on
    uint8_t set_;
    uint8_t clear_;
    bool paint_set_;
    bool paint_clear_;
    uint8_t attribute_;
    bool whole_rows_;  // one pixel per glyph bit, set and clear pixels painted
    uint64_t clear_row_;
    uint64_t turn_to_set_;
};

void clear_whole_page(ScreenPage& page) {
    clear_page(page);
    page.turn_angle = 0.0;
    page.turn_scale = 1.0;
}

constexpr Tone kBellTone{783.99, 200};
constexpr uint32_t kPauseAfterBell = 250;

// The bell queues its tone and waits as long as the tone sounds, then the
// pause after it, with the page lock released. The wait is the console's, so
// that a run with no window does not wait in real time.
void ring_bell(Screen& screen, PageGuard& guard) {
    guard.unlock();
    if (Bell* bell = screen.bell()) {
        bell->sound(kBellTone);
    }
    if (Clock* clock = screen.clock()) {
        clock->delay(kBellTone.duration_ms + kPauseAfterBell);
    }
    guard.lock();
}

// Paints one glyph (or a tab's blank) and advances, wrapping past the last
// column. Returns true when the wrap ended the line.
bool paint_and_advance(ScreenPage& page, const GlyphPainter& painter, int columns, uint8_t code,
                       bool last_byte, bool line_end) {
    painter.paint(page, code);
    page.cursor_column = static_cast<int16_t>(page.cursor_column + 1);
    if (page.cursor_column <= columns) {
        return false;
    }
    if (line_end || !last_byte) {
        next_line_on(page);
        return true;
    }
    page.cursor_column = static_cast<int16_t>(columns);
    page.holding_cursor = 1;
    return false;
}

// print_text without the pending-error check, on the active page with the
// page lock held: the body that next_print_zone shares.
void print_bytes(Screen& screen, PageGuard& guard, std::string_view text, bool line_end) {
    ScreenPage& page = screen.active();
    if (page.holding_cursor) {
        if (!text.empty()) {
            page.holding_cursor = 0;
            next_line_on(page);
        } else if (line_end) {
            page.holding_cursor = 0;
        }
    }
    const int columns = page.text_columns();
    const GlyphPainter painter(page);
    bool line_ended = false;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        bool last_byte = i + 1 == text.size();
        line_ended = false;
        switch (c) {
            case kCursorRight:
                if (page.cursor_row < page.view_bottom_row || page.cursor_column < columns) {
                    page.cursor_column = static_cast<int16_t>(page.cursor_column + 1);
                    if (page.cursor_column > columns) {
                        page.cursor_column = 1;
                        page.cursor_row = static_cast<int16_t>(page.cursor_row + 1);
                    }
                }
                break;
            case kCursorLeft:
                if (page.cursor_column != 1 || (page.cursor_row != page.view_top_row &&
                                                page.cursor_row <= page.view_bottom_row)) {
                    page.cursor_column = static_cast<int16_t>(page.cursor_column - 1);
                    if (page.cursor_column < 1) {
                        page.cursor_column = static_cast<int16_t>(columns);
                        page.cursor_row = static_cast<int16_t>(page.cursor_row - 1);
                    }
                }
                break;
            case kCursorUp:
                if (page.view_top_row < page.cursor_row &&
                    page.cursor_row <= page.view_bottom_row) {
                    page.cursor_row = static_cast<int16_t>(page.cursor_row - 1);
                }
                break;
            case kCursorDown:
                if (page.view_top_row <= page.cursor_row &&
                    page.cursor_row < page.view_bottom_row) {
                    page.cursor_row = static_cast<int16_t>(page.cursor_row + 1);
                }
                break;
            case kFormFeed:
                clear_whole_page(page);
                break;
            case kHome:
                page.cursor_column = 1;
                page.cursor_row = page.view_top_row;
                break;
            case kTab: {
                // Blanks up to and including the next column that is a
                // multiple of the tab width.
                int painted_at;
                do {
                    painted_at = page.cursor_column;
                    line_ended =
                        paint_and_advance(page, painter, columns, ' ', last_byte, line_end);
                } while (painted_at % kTabWidth != 0);
                break;
            }
            case kBell:
                ring_bell(screen, guard);
                break;
            case kLineFeed:
            case kCarriageReturn:
                next_line_on(page);
                break;
            default:
                line_ended = paint_and_advance(page, painter, columns, c, last_byte, line_end);
                break;
        }
    }
    if (line_end && !line_ended) {
        next_line_on(page);
    }
}

// The start-up text page at 80 x 50, keeping the cells it has.
void make_tall_text_page(Screen& screen, ScreenPage& page) {
    page.pixels.resize(static_cast<size_t>(page.width) * kTallTextRows * 2);
    page.height = kTallTextRows;
    size_t kept = std::min(kKeptTextBytes, page.pixels.size());
    uint8_t attribute = cell_attribute(page.foreground, page.background);
    for (size_t at = kept; at + 1 < page.pixels.size(); at += 2) {
        page.pixels[at] = ' ';
        page.pixels[at + 1] = attribute;
    }
    page.view_bottom_row = static_cast<int16_t>(std::max(1, page.text_rows() - 1));
    screen.pages_rebuilt.store(true);
}

}  // namespace

void print_text(Screen& screen, std::string_view text, bool line_end) {
    if (screen.errors().pending()) {
        return;
    }
    auto guard = screen.lock();
    print_bytes(screen, guard, text, line_end);
}

void make_fit(Screen& screen, std::string_view text) {
    // Only this thread writes pages: the measuring needs no lock, the new
    // line does.
    ScreenPage& page = screen.active();
    if (page.holding_cursor || page.cursor_column == 1) {
        return;
    }
    int64_t length = static_cast<int64_t>(text.size());
    bool overflows = page.text_only
                         ? page.cursor_column + length - 1 > page.width
                         : (page.cursor_column - 1 + length) * page.cell_width() > page.width;
    if (overflows) {
        auto guard = screen.lock();
        next_line_on(page);
    }
}

void next_print_zone(Screen& screen) {
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    if (page.holding_cursor) {
        next_line_on(page);
        page.holding_cursor = 0;
        return;
    }
    const int columns = page.text_columns();
    const int last_zone_start = columns - (kZoneWidth - 1);
    while (true) {
        print_bytes(screen, guard, " ", false);
        int column = page.cursor_column;
        if (column == 1) {
            return;
        }
        if ((column - 1) % kZoneWidth == 0 && column <= last_zone_start) {
            return;
        }
        if (column >= columns) {
            return;
        }
    }
}

void new_line(Screen& screen) {
    auto guard = screen.lock();
    next_line_on(screen.active());
}

void draw_glyph(Screen& screen, uint8_t code) {
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    GlyphPainter(page).paint(page, code);
}

void locate(Screen& screen, int32_t row, int32_t column, int32_t cursor_visible, int32_t first_line,
            int32_t last_line, uint32_t passed) {
    if (screen.errors().pending()) {
        return;
    }
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    bool grow_text_page = false;
    if (passed & kLocateRow) {
        if (row < page.view_top_row) {
            screen.errors().raise(kIllegalFunctionCall);
            return;
        }
        if (row > page.view_bottom_row) {
            bool to_tall_page = screen.startup_page_flag && page.text_only &&
                                row >= kFirstTallRow && row <= kTallTextRows;
            if (to_tall_page) {
                grow_text_page = true;
            } else if (row != page.text_rows()) {
                screen.errors().raise(kIllegalFunctionCall);
                return;
            }
        }
    }
    if ((passed & kLocateColumn) && (column < 1 || column > page.text_columns())) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }
    if ((passed & kLocateVisible) && cursor_visible != 0 && cursor_visible != 1) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }
    auto is_scan_line = [](int32_t line) { return line >= 0 && line <= 31; };
    if ((passed & kLocateShape) && !(is_scan_line(first_line) && is_scan_line(last_line))) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }

    if (grow_text_page) {
        screen.startup_page_flag = false;
        make_tall_text_page(screen, page);
    }
    if (passed & kLocateRow) {
        page.cursor_row = static_cast<int16_t>(row);
        page.holding_cursor = 0;
    }
    if (passed & kLocateColumn) {
        page.cursor_column = static_cast<int16_t>(column);
        page.holding_cursor = 0;
    }
    if (passed & (kLocateVisible | kLocateShape)) {
        auto set_cursor = [&](ScreenPage& target) {
            if (passed & kLocateVisible) {
                target.cursor_visible = static_cast<uint8_t>(cursor_visible);
            }
            if (passed & kLocateShape) {
                target.cursor_first_line = static_cast<uint8_t>(first_line);
                target.cursor_last_line = static_cast<uint8_t>(last_line);
            }
        };
        set_cursor(page);
        if (page.flags & kInPageTable) {
            for (int handle = 1; handle < screen.slot_count(); ++handle) {
                ScreenPage* other = screen.page(handle);
                if (other != nullptr && (other->flags & kInPageTable)) {
                    set_cursor(*other);
                }
            }
        }
    }
}

void set_color(Screen& screen, int32_t foreground, int32_t background, int32_t border,
               uint32_t passed) {
    if (screen.errors().pending() || passed == 0) {
        return;
    }
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    // A text page takes blink (foreground bit 4) and a border colour; a pixel
    // page has no border and takes colours up to its colour mask.
    uint32_t foreground_limit = page.text_only ? 31 : page.colour_mask;
    uint32_t background_limit = page.text_only ? 15 : page.colour_mask;
    bool border_refused =
        (passed & kColorBorder) && (!page.text_only || static_cast<uint32_t>(border) > 15);
    bool foreground_refused =
        (passed & kColorForeground) && static_cast<uint32_t>(foreground) > foreground_limit;
    bool background_refused =
        (passed & kColorBackground) && static_cast<uint32_t>(background) > background_limit;
    if (border_refused || foreground_refused || background_refused) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }
    if (passed & kColorForeground) {
        page.foreground = static_cast<uint32_t>(foreground);
    }
    if (passed & kColorBackground) {
        page.background = static_cast<uint32_t>(background);
    }
}

void clear_screen(Screen& screen, int32_t kind, int32_t fill, uint32_t passed) {
    if (screen.errors().pending()) {
        return;
    }
    auto guard = screen.lock();
    ScreenPage& page = screen.active();
    if ((passed & kClearKind) && (kind < 0 || kind > 2)) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }
    if ((passed & kClearFill) && static_cast<uint32_t>(fill) > page.colour_mask) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }
    uint32_t colour = (passed & kClearFill) ? static_cast<uint32_t>(fill) : page.background;
    int which = (passed & kClearKind) ? kind : 0;

    if (which == 0) {
        uint32_t kept_background = page.background;
        page.background = colour;
        clear_whole_page(page);
        page.background = kept_background;
        return;
    }
    if (which == 2) {
        // The print view: its text rows, and the text cursor to its top.
        if (page.text_only) {
            fill_text_rows(page, page.view_top_row, page.view_bottom_row,
                           cell_attribute(page.foreground, colour));
        } else {
            int cell_height = page.cell_height();
            fill_pixel_rows(page, (page.view_top_row - 1) * cell_height,
                            (page.view_bottom_row - page.view_top_row + 1) * cell_height, colour);
        }
        page.cursor_row = page.view_top_row;
        page.cursor_column = 1;
        return;
    }
    // The graphics view; a text page has none.
    if (page.text_only) {
        return;
    }
    int x1 = std::clamp(page.view_x1, 0, page.width - 1);
    int x2 = std::clamp(page.view_x2, 0, page.width - 1);
    int y1 = std::clamp(page.view_y1, 0, page.height - 1);
    int y2 = std::clamp(page.view_y2, 0, page.height - 1);
    uint8_t value = static_cast<uint8_t>(colour & page.colour_mask);
    for (int y = y1; x1 <= x2 && y <= y2; ++y) {
        std::memset(&page.pixel(x1, y), value, static_cast<size_t>(x2 - x1 + 1));
    }
    page.graphics_x = static_cast<float>((page.view_x2 - page.view_x1 + 1) / 2);
    page.graphics_y = static_cast<float>((page.view_y2 - page.view_y1 + 1) / 2);
}
