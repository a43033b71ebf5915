#include "host/refresh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <thread>

#include "host/pixel_convert.h"
#include "screen/font.h"

namespace {

bool is_four_by_three(const VideoMode& mode) {
    return mode.width / 4 == mode.height / 3;
}

// One colour byte of a 0x..RRGGBB value placed where a surface mask wants it.
uint32_t place_channel(uint32_t value8, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    uint32_t scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (scaled << shift) & mask;
}

// Answers a set_screen_mode that waits for the refresh to keep off the pages.
void answer_display_pause(Screen& screen) {
    uint32_t requested = 1;
    if (screen.display_pause.compare_exchange_strong(requested, 2)) {
        std::this_thread::yield();
    }
}

}  // namespace

void Frame::fill(uint32_t colour) const {
    for (int y = 0; y < height; ++y) {
        std::fill_n(row(y), width, colour);
    }
}

ModeChoice choose_modes(const std::vector<VideoMode>& modes, int needed_width, int needed_height) {
    ModeChoice choice;
    int best_spare = 0;
    int best_four_by_three_spare = 0;
    for (int index = 0; index < static_cast<int>(modes.size()); ++index) {
        const VideoMode& mode = modes[index];
        if (mode.width < 640 || mode.width < needed_width || mode.height < needed_height) {
            continue;
        }
        int spare = (mode.width - needed_width) + (mode.height - needed_height);
        // "<=": on a tie the later mode in the list wins.
        if (choice.closest < 0 || spare <= best_spare) {
            choice.closest = index;
            best_spare = spare;
        }
        if (is_four_by_three(mode) &&
            (choice.closest_four_by_three < 0 || spare <= best_four_by_three_spare)) {
            choice.closest_four_by_three = index;
            best_four_by_three_spare = spare;
        }
    }
    return choice;
}

int next_full_screen_state(int state, const ModeChoice& choice) {
    switch (state) {
        case 0:
            return choice.closest >= 0 ? 1 : 0;
        case 1:
            return (choice.closest_four_by_three >= 0 &&
                    choice.closest_four_by_three != choice.closest)
                       ? 2
                       : 0;
        default:
            return 0;
    }
}

Placement place_page(int page_width, int page_height, int full_screen_state,
                     const ModeChoice& choice, const std::vector<VideoMode>& modes) {
    Placement placement;
    placement.target_width = page_width;
    placement.target_height = page_height;
    int mode_index = full_screen_state == 1   ? choice.closest
                     : full_screen_state == 2 ? choice.closest_four_by_three
                                              : -1;
    if (mode_index < 0) {
        return placement;
    }
    int shown_width = page_width;
    int shown_height = page_height;
    if (page_width <= 512 && page_height <= 384) {
        shown_width *= 2;
        shown_height *= 2;
        placement.scale_x = 2;
        placement.scale_y = 2;
    }
    const VideoMode& mode = modes[mode_index];
    placement.target_width = mode.width;
    placement.target_height = mode.height;
    placement.offset_x = (mode.width - shown_width) / 2;
    placement.offset_y = (mode.height - shown_height) / 2;
    return placement;
}

DisplayRefresh::DisplayRefresh(Console& console, Window& window, std::vector<VideoMode> mode_list)
    : console_(console), window_(window), mode_list_(std::move(mode_list)) {}

void DisplayRefresh::set_overlay(const Overlay* overlay) {
    overlay_ = overlay;
    frame_valid_ = false;
}

int32_t DisplayRefresh::refresh() {
    ++frame_counter_;
    answer_display_pause(console_.screen);
    if (console_.screen.display_pause.load() != 0) {
        return finish();  // set_screen_mode is rebuilding the pages
    }

    PageCopy copy;
    {
        // The page is compared and copied under the page lock; it is drawn
        // from the copy after the lock is released, so that the program
        // thread waits for no conversion.
        auto guard = console_.screen.lock();
        if (console_.screen.pages_rebuilt.exchange(false)) {
            frame_valid_ = false;
        }
        if (!take_page(copy)) {
            return finish();
        }
    }

    SurfacePixels surface;
    Frame frame = begin_frame(surface);
    if (frame.pixels == nullptr) {
        window_.unlock_surface();
        return finish();
    }
    if (!frame_valid_) {
        frame.fill(0);
    }
    bool drawn = true;
    switch (copy.kind) {
        case PageKind::kIndexed:
            draw_indexed(frame, copy);
            break;
        case PageKind::kTrueColour:
            draw_true_colour(frame, copy);
            break;
        case PageKind::kText:
            drawn = draw_text(frame, copy);
            break;
    }
    if (!drawn) {
        window_.unlock_surface();
        return finish();
    }
    if (overlay_ != nullptr) {
        overlay_->draw(frame);
    }
    finish_frame(surface);
    window_.present();
    frame_valid_ = true;
    return finish();
}

bool DisplayRefresh::take_page(PageCopy& copy) {
    const ScreenPage* page = console_.screen.display();
    if (page == nullptr) {
        return false;
    }
    copy.kind = page->mode == 0              ? PageKind::kText
                : page->bits_per_pixel == 32 ? PageKind::kTrueColour
                                             : PageKind::kIndexed;
    copy.width = page->width;
    copy.height = page->height;
    copy.bits_per_pixel = page->bits_per_pixel;
    copy.cell_width = page->cell_width();
    copy.cell_height = page->cell_height();
    copy.cursor_visible = page->cursor_visible != 0;
    copy.cursor_row = page->cursor_row;
    copy.cursor_column = page->cursor_column;
    copy.cursor_first_line = page->cursor_first_line;
    copy.cursor_last_line = page->cursor_last_line;

    int pixel_width = copy.width;
    int pixel_height = copy.height;
    if (copy.kind == PageKind::kText) {
        pixel_width *= copy.cell_width;
        pixel_height *= copy.cell_height;
    }
    // Small pages are doubled for the choice of a full-screen mode only.
    bool small = pixel_width <= 512 && pixel_height <= 384;
    ModeChoice choice = choose_modes(mode_list_, small ? pixel_width * 2 : pixel_width,
                                     small ? pixel_height * 2 : pixel_height);
    handle_full_screen_request(choice);
    bool mode_gone = (full_screen_state_ == 1 && choice.closest < 0) ||
                     (full_screen_state_ == 2 && choice.closest_four_by_three < 0);
    if (mode_gone) {
        // The page outgrew every listed mode: back to the window.
        full_screen_state_ = 0;
        force_mode_set_ = true;
        window_.show_cursor(true);
    }
    Placement placement =
        place_page(pixel_width, pixel_height, full_screen_state_, choice, mode_list_);
    if (!ensure_video_mode(placement)) {
        return false;
    }

    size_t bytes_per_pixel = copy.kind == PageKind::kText         ? 2
                             : copy.kind == PageKind::kTrueColour ? 4
                                                                  : 1;
    size_t size = static_cast<size_t>(copy.width) * copy.height * bytes_per_pixel;
    if (page->pixels.size() < size) {
        return false;  // a page without its pixel store shows nothing
    }
    int kind = static_cast<int>(copy.kind);
    bool same_shape =
        snapshot_kind_ == kind && snapshot_width_ == copy.width && snapshot_height_ == copy.height;
    if (copy.kind == PageKind::kIndexed) {
        size_t entries = size_t{1} << std::min(copy.bits_per_pixel, 8);
        bool unchanged = frame_valid_ && same_shape &&
                         std::memcmp(snapshot_.data(), page->pixels.data(), size) == 0 &&
                         std::equal(page->palette.begin(), page->palette.begin() + entries,
                                    snapshot_palette_.begin());
        if (unchanged) {
            return false;
        }
    }
    snapshot_.resize(size);
    std::memcpy(snapshot_.data(), page->pixels.data(), size);
    snapshot_palette_ = page->palette;
    snapshot_kind_ = kind;
    snapshot_width_ = copy.width;
    snapshot_height_ = copy.height;
    return true;
}

void DisplayRefresh::handle_full_screen_request(const ModeChoice& choice) {
    if (console_.flags.full_screen_presses.load() <= 0) {
        return;
    }
    console_.flags.full_screen_presses.fetch_sub(1);
    int next = next_full_screen_state(full_screen_state_, choice);
    if (next == full_screen_state_) {
        return;
    }
    full_screen_state_ = next;
    force_mode_set_ = true;
    frame_valid_ = false;
    window_.show_cursor(full_screen_state_ == 0);
}

bool DisplayRefresh::ensure_video_mode(const Placement& placement) {
    placement_ = placement;
    if (!force_mode_set_ && placement.target_width == window_width_ &&
        placement.target_height == window_height_) {
        return true;
    }
    force_mode_set_ = false;
    frame_valid_ = false;
    if (!window_.set_video_mode(placement.target_width, placement.target_height,
                                full_screen_state_ != 0)) {
        // No surface: the next refresh tries again.
        window_width_ = 0;
        window_height_ = 0;
        return false;
    }
    window_width_ = placement.target_width;
    window_height_ = placement.target_height;
    SurfacePixels surface = window_.lock_surface();
    window_.unlock_surface();
    use_conversion_buffer_ = !surface.has_palette_layout();
    if (use_conversion_buffer_) {
        conversion_buffer_.assign(static_cast<size_t>(window_width_) * window_height_, 0);
    } else {
        conversion_buffer_.clear();
    }
    return true;
}

Frame DisplayRefresh::begin_frame(SurfacePixels& surface) {
    surface = window_.lock_surface();
    Frame frame;
    if (surface.pixels == nullptr) {
        return frame;
    }
    if (use_conversion_buffer_) {
        frame.pixels = conversion_buffer_.data();
        frame.width = std::min(window_width_, surface.width);
        frame.height = std::min(window_height_, surface.height);
        frame.stride = window_width_;
    } else {
        frame.pixels = reinterpret_cast<uint32_t*>(surface.pixels);
        frame.width = surface.width;
        frame.height = surface.height;
        frame.stride = surface.pitch / 4;
    }
    return frame;
}

void DisplayRefresh::finish_frame(const SurfacePixels& surface) {
    if (use_conversion_buffer_) {
        Frame frame{conversion_buffer_.data(), std::min(window_width_, surface.width),
                    std::min(window_height_, surface.height), window_width_};
        for (int y = 0; y < frame.height; ++y) {
            const uint32_t* from = frame.row(y);
            uint8_t* to = surface.pixels + static_cast<size_t>(y) * surface.pitch;
            for (int x = 0; x < frame.width; ++x) {
                uint32_t colour = from[x];
                uint32_t value = place_channel((colour >> 16) & 0xFF, surface.red_mask) |
                                 place_channel((colour >> 8) & 0xFF, surface.green_mask) |
                                 place_channel(colour & 0xFF, surface.blue_mask);
                // The surface holds native-endian pixel values.
                std::memcpy(to + static_cast<size_t>(x) * surface.bytes_per_pixel, &value,
                            static_cast<size_t>(surface.bytes_per_pixel));
            }
        }
    }
    window_.unlock_surface();
}

void DisplayRefresh::draw_indexed(const Frame& frame, const PageCopy& copy) const {
    const Placement& at = placement_;
    int columns = std::min(copy.width, (frame.width - at.offset_x) / at.scale_x);
    int rows = std::min(copy.height, (frame.height - at.offset_y) / at.scale_y);
    const uint32_t* palette = snapshot_palette_.data();
    PixelConverter converter(snapshot_palette_, copy.bits_per_pixel <= 4);
    const uint8_t* from = snapshot_.data();
    for (int y = 0; y < rows; ++y, from += copy.width) {
        uint32_t* to = frame.row(at.offset_y + y * at.scale_y) + at.offset_x;
        if (at.scale_x == 1) {
            converter.convert(from, to, columns);
        } else {
            for (int x = 0; x < columns; ++x) {
                to[2 * x] = to[2 * x + 1] = palette[from[x]];
            }
        }
        if (at.scale_y == 2) {
            std::memcpy(frame.row(at.offset_y + y * 2 + 1) + at.offset_x, to,
                        static_cast<size_t>(columns) * at.scale_x * sizeof(uint32_t));
        }
    }
}

void DisplayRefresh::draw_true_colour(const Frame& frame, const PageCopy& copy) const {
    const Placement& at = placement_;
    int columns = std::min(copy.width, (frame.width - at.offset_x) / at.scale_x);
    int rows = std::min(copy.height, (frame.height - at.offset_y) / at.scale_y);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* from = snapshot_.data() + static_cast<size_t>(y) * copy.width * 4;
        for (int sy = 0; sy < at.scale_y; ++sy) {
            uint32_t* to = frame.row(at.offset_y + y * at.scale_y + sy) + at.offset_x;
            for (int x = 0; x < columns; ++x) {
                uint32_t colour;
                std::memcpy(&colour, from + static_cast<size_t>(x) * 4, 4);
                for (int sx = 0; sx < at.scale_x; ++sx) {
                    to[x * at.scale_x + sx] = colour;
                }
            }
        }
    }
}

bool DisplayRefresh::draw_text(const Frame& frame, const PageCopy& copy) {
    size_t cells = static_cast<size_t>(copy.width) * copy.height;
    bool redraw_all = !frame_valid_ || drawn_cells_.size() != cells * 2;
    if (redraw_all) {
        drawn_cells_.assign(cells * 2, 0);
    }
    // Blinking characters hide while bit 3 of the frame counter is set; the
    // cursor shows while bit 2 is set.
    bool blink_hidden = (frame_counter_ & 8) != 0;
    bool blink_phase_changed = blink_hidden != drawn_blink_phase_;
    bool cursor_shown = copy.cursor_visible && (frame_counter_ & 4) != 0;
    int cursor_row = copy.cursor_row - 1;
    int cursor_column = copy.cursor_column - 1;
    bool any = false;
    for (int row = 0; row < copy.height; ++row) {
        for (int column = 0; column < copy.width; ++column) {
            size_t at = (static_cast<size_t>(row) * copy.width + column) * 2;
            uint8_t character = snapshot_[at];
            uint8_t attribute = snapshot_[at + 1];
            bool cursor_here = copy.cursor_visible && row == cursor_row && column == cursor_column;
            bool cursor_left = row == drawn_cursor_row_ && column == drawn_cursor_column_;
            bool changed = character != drawn_cells_[at] || attribute != drawn_cells_[at + 1];
            bool blinking = (attribute & 0x80) != 0 && blink_phase_changed;
            if (!redraw_all && !changed && !blinking && !cursor_here && !cursor_left) {
                continue;
            }
            draw_cell(frame, copy, row, column, (attribute & 0x80) != 0 && blink_hidden,
                      cursor_here && cursor_shown);
            drawn_cells_[at] = character;
            drawn_cells_[at + 1] = attribute;
            any = true;
        }
    }
    drawn_blink_phase_ = blink_hidden;
    drawn_cursor_row_ = copy.cursor_visible ? cursor_row : -1;
    drawn_cursor_column_ = copy.cursor_visible ? cursor_column : -1;
    return any;
}

void DisplayRefresh::draw_cell(const Frame& frame, const PageCopy& copy, int row, int column,
                               bool hidden, bool with_cursor) const {
    const Placement& at = placement_;
    size_t cell = (static_cast<size_t>(row) * copy.width + column) * 2;
    uint8_t character = snapshot_[cell];
    uint8_t attribute = snapshot_[cell + 1];
    uint32_t foreground = snapshot_palette_[attribute & 15];
    uint32_t background = snapshot_palette_[(attribute >> 4) & 7];
    const uint8_t* glyph = glyph_rows(copy.cell_height, character);
    if (glyph == nullptr) {
        static constexpr uint8_t kBlankRows[16] = {};
        glyph = kBlankRows;  // a cell height with no font shows blank cells
    }
    // Double-width cells spread each glyph pixel over two.
    int widen = copy.cell_width / 8;
    int left = at.offset_x + column * copy.cell_width * at.scale_x;
    int top = at.offset_y + row * copy.cell_height * at.scale_y;
    for (int line = 0; line < copy.cell_height; ++line) {
        uint8_t bits = hidden ? 0 : glyph[line];
        if (with_cursor && line >= copy.cursor_first_line && line <= copy.cursor_last_line) {
            bits = 0xFF;
        }
        for (int sy = 0; sy < at.scale_y; ++sy) {
            int y = top + line * at.scale_y + sy;
            if (y >= frame.height) {
                return;
            }
            uint32_t* to = frame.row(y);
            for (int x = 0; x < copy.cell_width * at.scale_x; ++x) {
                int px = left + x;
                if (px >= frame.width) {
                    break;
                }
                int bit = x / (widen * at.scale_x);
                to[px] = (bits & (0x80 >> bit)) ? foreground : background;
            }
        }
    }
}

int32_t DisplayRefresh::finish() {
    answer_display_pause(console_.screen);
    int32_t shown = console_.flags.auto_display.load();
    if (shown == -1) {
        console_.flags.auto_display.store(0);
    }
    return shown;
}
