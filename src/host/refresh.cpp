/*
 * Keeps a window showing the display page. A refresh reads the page's shape, settles the surface,
 * copies what changed into a snapshot, scales it onto the surface and presents it, stopping early
 * when a step cannot be done. The page lock is taken twice, so the shape read first is checked
 * again before the copy; drawing then works from the snapshot alone. frame_valid_ links the steps:
 * what makes the surface out of date clears it, and the next refresh paints in full. A surface
 * with another pixel layout is drawn through a conversion buffer.
 */
#include "host/refresh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <thread>

#include "host/page_changes.h"
#include "host/pixel_convert.h"
#include "screen/font.h"

namespace {

// One colour byte of a 0x..RRGGBB value placed where a surface mask wants it.
uint32_t place_channel(uint32_t value8, uint32_t mask) {
    // A zero mask has no lowest bit: countr_zero would give 32, and shifting a 32-bit value that
    // far is undefined.
    if (mask == 0) {
        return 0;
    }
    // The lowest set bit gives the position and the bit count the width. With mask 0x07E0 the
    // shift is 5 and the width 6: 0xFF >> 2 is 0x3F, and 0x3F << 5 is 0x07E0.
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    uint32_t scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (scaled << shift) & mask;
}

// Answers a set_screen_mode that waits for the refresh to keep off the pages.
void answer_display_pause(Screen& screen) {
    uint32_t requested = 1;
    // Only a pending request, 1, becomes the answer, 2. Other values stay as they are, so a second
    // call in the same refresh changes nothing unless a new request has come in.
    if (screen.display_pause.compare_exchange_strong(requested, 2)) {
        std::this_thread::yield();
    }
}

// The depths tried after this one, in order.
std::vector<SurfaceDepth> fallbacks_after(SurfaceDepth depth) {
    switch (depth) {
        case SurfaceDepth::kTrueColour:
            return {SurfaceDepth::kAnyFormat, SurfaceDepth::kIndexed};
        case SurfaceDepth::kAnyFormat:
            return {SurfaceDepth::kIndexed};
        case SurfaceDepth::kIndexed:
            break;
    }
    return {};
}

// Sums the squared differences of the three colour bytes and ignores the top byte. Between
// 0x000000 and 0x030400 that is 9 + 16 = 25; the largest result, 3 * 255 * 255 = 195075, fits an
// int.
int squared_distance(uint32_t a, uint32_t b) {
    int distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int difference =
            static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        distance += difference * difference;
    }
    return distance;
}

}  // namespace

// The width and height of a text page count cells: 80 by 25 cells of 8 by 16 come to 640 by 400
// pixels.
Size DisplayRefresh::PageShape::pixels() const {
    if (kind == PageKind::kText) {
        return {width * cell_width, height * cell_height};
    }
    return {width, height};
}

DisplayRefresh::DisplayRefresh(Console& console, Window& window, Size desktop,
                               DisplaySettings start)
    : console_(console), window_(window), desktop_(desktop) {
    // No surface is made here: the first refresh that finds a page sets the mode, because
    // have_surface_ is still false. A negative scale counts as 0.
    choice_.requested_factor = std::max(start.scale, 0);
    choice_.full_screen = start.full_screen ? FullScreen::kWholeFactor : FullScreen::kWindow;
}

// Only the pointer is kept, so the overlay must live until another one, or null, is set. The full
// repaint also wipes the old overlay off the picture.
void DisplayRefresh::set_overlay(const Overlay* overlay) {
    overlay_ = overlay;
    frame_valid_ = false;
}

void DisplayRefresh::expose() {
    // The surface still holds the whole picture; only the window lost it.
    if (have_surface_ && frame_valid_) {
        window_.present({{0, 0, placement_.surface.width, placement_.surface.height}});
    }
}

void DisplayRefresh::resize(int width, int height) {
    Size size{width, height};
    // An empty resized_to means that no resize happened, so an empty size must not be stored
    // there.
    if (choice_.full_screen != FullScreen::kWindow || size.empty()) {
        return;
    }
    // The size the last mode set made comes back as a resize: nothing to do.
    if (have_surface_ && size == placement_.surface) {
        return;
    }
    // Only recorded here; the next refresh passes it to place_page and sets a new mode if the
    // surface comes out different.
    choice_.resized_to = size;
}

DisplaySettings DisplayRefresh::settings() const {
    DisplaySettings settings;
    settings.full_screen = choice_.full_screen != FullScreen::kWindow;
    settings.scale = choice_.requested_factor;
    // A resize outranks the starting factor, but its factor depends on the page size. Until a page
    // has been read, the requested factor is returned.
    if (!choice_.resized_to.empty() && !page_size_.empty()) {
        settings.scale = window_factor(choice_, page_size_, desktop_);
    }
    return settings;
}

std::optional<Point> DisplayRefresh::page_point(int x, int y) const {
    if (!have_surface_) {
        return std::nullopt;
    }
    // The leading :: reaches the free function; without it the name would find this member.
    return ::page_point(placement_, page_size_, x, y);
}

int32_t DisplayRefresh::refresh() {
    ++frame_counter_;
    // Nothing clears a recorded failure, so later refreshes only count and finish. finish still
    // answers a pause request.
    if (failure_) {
        return finish();
    }
    answer_display_pause(console_.screen);
    if (console_.screen.display_pause.load() != 0) {
        return finish();  // set_screen_mode is rebuilding the pages
    }

    // The page lock is held only while the page is read: the mode set and
    // the present come after it, so that the program thread waits for
    // neither.
    PageShape shape;
    {
        auto guard = console_.screen.lock();
        if (console_.screen.pages_rebuilt.exchange(false)) {
            frame_valid_ = false;
        }
        if (!read_shape(shape)) {
            return finish();
        }
    }
    page_size_ = shape.pixels();
    handle_full_screen_request(page_size_);
    if (!ensure_video_mode(place_page(page_size_, desktop_, choice_))) {
        return finish();
    }

    // The surface is locked before the changes are taken. take_changes updates the snapshot and so
    // marks them as seen; with no surface to draw on, they must stay untaken for a later refresh.
    SurfacePixels surface = window_.lock_surface();
    Frame frame = begin_frame(surface);
    if (frame.pixels == nullptr) {
        window_.unlock_surface();
        return finish();
    }
    bool full = !frame_valid_;
    std::vector<PixelRect> changed;
    {
        auto guard = console_.screen.lock();
        // A page rebuilt between the two locks can have the same shape, which take_changes would
        // accept. The flag turns that case into a full repaint.
        if (console_.screen.pages_rebuilt.exchange(false)) {
            full = true;
        }
        if (!take_changes(shape, full, changed)) {
            // Rebuilt since it was first read: the next refresh starts afresh.
            frame_valid_ = false;
            window_.unlock_surface();
            return finish();
        }
    }
    std::vector<PixelRect> shown = draw(frame, shape, full, changed);
    if (shown.empty()) {
        window_.unlock_surface();
        return finish();
    }
    finish_frame(surface, shown);
    window_.unlock_surface();
    // colour_index picks its indexes from snapshot_palette_, so an 8-bit surface needs those same
    // 256 colours before it is presented. They are sent again only after a palette change or a
    // mode set clears colours_set_.
    if (surface.bytes_per_pixel == 1 && !colours_set_) {
        std::array<uint32_t, 256> colours{};
        std::transform(snapshot_palette_.begin(), snapshot_palette_.end(), colours.begin(),
                       [](uint32_t entry) { return entry & 0xFFFFFF; });
        window_.set_colours(colours.data(), static_cast<int>(colours.size()));
        colours_set_ = true;
    }
    window_.present(shown);
    frame_valid_ = true;
    return finish();
}

// The caller must hold the page lock, since the page is read through a plain pointer.
bool DisplayRefresh::read_shape(PageShape& shape) {
    const ScreenPage* page = console_.screen.display();
    if (page == nullptr) {
        return false;
    }
    shape.kind = page->mode == 0              ? PageKind::kText
                 : page->bits_per_pixel == 32 ? PageKind::kTrueColour
                                              : PageKind::kIndexed;
    shape.width = page->width;
    shape.height = page->height;
    shape.bits_per_pixel = page->bits_per_pixel;
    shape.cell_width = page->cell_width();
    shape.cell_height = page->cell_height();
    shape.cursor_visible = page->cursor_visible != 0;
    shape.cursor_row = page->cursor_row;
    shape.cursor_column = page->cursor_column;
    shape.cursor_first_line = page->cursor_first_line;
    shape.cursor_last_line = page->cursor_last_line;
    size_t bytes_per_pixel = shape.kind == PageKind::kText         ? 2
                             : shape.kind == PageKind::kTrueColour ? 4
                                                                   : 1;
    // A text cell takes two bytes, character and attribute, so 80 by 25 cells need 4000. The cast
    // comes first so that the whole product is computed in size_t.
    size_t size = static_cast<size_t>(shape.width) * shape.height * bytes_per_pixel;
    // A page without its pixel store shows nothing.
    return size > 0 && page->pixels.size() >= size;
}

bool DisplayRefresh::take_changes(const PageShape& shape, bool& full,
                                  std::vector<PixelRect>& changed) {
    PageShape now;
    // The placement and the copy size below follow from the shape read first, so a page of another
    // kind or size cannot be used with them. A moved cursor does not count: the position read
    // first is drawn.
    if (!read_shape(now) || now.kind != shape.kind || now.width != shape.width ||
        now.height != shape.height) {
        return false;
    }
    const ScreenPage& page = *console_.screen.display();
    size_t bytes_per_pixel = shape.kind == PageKind::kText         ? 2
                             : shape.kind == PageKind::kTrueColour ? 4
                                                                   : 1;
    size_t size = static_cast<size_t>(shape.width) * shape.height * bytes_per_pixel;
    bool same_shape = have_snapshot_ && snapshot_shape_.kind == shape.kind &&
                      snapshot_shape_.width == shape.width &&
                      snapshot_shape_.height == shape.height;
    if (shape.kind == PageKind::kIndexed && same_shape && !full) {
        // Only the entries the pixel depth can address are compared: 16 at 4 bits per pixel, 256
        // at 8. A change beyond them does not force a full copy.
        size_t entries = size_t{1} << std::min(shape.bits_per_pixel, 8);
        if (std::equal(page.palette.begin(), page.palette.begin() + entries,
                       snapshot_palette_.begin())) {
            changed =
                copy_changed_rows(page.pixels.data(), snapshot_.data(), shape.width, shape.height);
            return true;
        }
    }
    // Everything again: a new page, a new palette, a 32-bit or text page
    // (their drawing finds what changed itself), or a full repaint.
    if (shape.kind == PageKind::kIndexed || !same_shape) {
        full = true;
    }
    // The remembered indexes in colour_indexes_ were searched for in the old palette, so they are
    // dropped together with it.
    if (page.palette != snapshot_palette_) {
        snapshot_palette_ = page.palette;
        colours_set_ = false;
        colour_indexes_.clear();
    }
    snapshot_.resize(size);
    std::memcpy(snapshot_.data(), page.pixels.data(), size);
    snapshot_shape_ = shape;
    have_snapshot_ = true;
    changed = {{0, 0, shape.pixels().width, shape.pixels().height}};
    return true;
}

void DisplayRefresh::handle_full_screen_request(Size page) {
    if (console_.flags.full_screen_presses.load() <= 0) {
        return;
    }
    // One press is used up per refresh, even when it changes nothing, so several quick presses
    // take effect one refresh after another.
    console_.flags.full_screen_presses.fetch_sub(1);
    FullScreen next = next_full_screen(choice_.full_screen, page, desktop_);
    if (next == choice_.full_screen) {
        return;
    }
    choice_.full_screen = next;
    // Makes ensure_video_mode set the mode even if the surface size and full-screen flag come out
    // the same.
    force_mode_set_ = true;
    frame_valid_ = false;
}

bool DisplayRefresh::ensure_video_mode(const Placement& placement) {
    bool same_surface = have_surface_ && placement.surface == placement_.surface &&
                        placement.full_screen == placement_.full_screen;
    if (same_surface && !force_mode_set_) {
        if (!(placement == placement_)) {
            placement_ = placement;  // the page moved on the same surface
            frame_valid_ = false;
        }
        return true;
    }
    force_mode_set_ = false;
    frame_valid_ = false;
    // Cleared before the attempt, so that after a refusal the next refresh tries again without
    // force_mode_set_, which is already used up.
    have_surface_ = false;
    VideoModeRequest request{placement.surface.width, placement.surface.height,
                             placement.full_screen, !placement.full_screen, depth_};
    if (open(request, placement)) {
        return true;
    }
    // A display may refuse a mode for a moment (a server busy with another
    // change): the same mode again at the next refreshes, then the other
    // depths at once, never endlessly.
    if (++failed_attempts_ < kModeSetAttempts) {
        return false;
    }
    for (SurfaceDepth depth : fallbacks_after(depth_)) {
        request.depth = depth;
        if (open(request, placement)) {
            // The depth that worked is kept, so later mode sets ask for it first.
            depth_ = depth;
            return true;
        }
    }
    if (placement.full_screen) {
        // Full screen is out of reach; the window may still open.
        choice_.full_screen = FullScreen::kWindow;
        // The window starts over at the next refresh with the first depth and a new count of
        // attempts. Only when the window fails as well is failure_ set.
        depth_ = SurfaceDepth::kTrueColour;
        failed_attempts_ = 0;
        force_mode_set_ = true;
        return false;
    }
    failure_ = "Unable to open the window: " + window_.error();
    return false;
}

bool DisplayRefresh::open(const VideoModeRequest& request, const Placement& placement) {
    if (!window_.set_video_mode(request)) {
        return false;
    }
    failed_attempts_ = 0;
    have_surface_ = true;
    placement_ = placement;
    window_.show_cursor(!placement.full_screen);
    // Locked just to read the pixel layout, which decides whether frames can be drawn straight
    // onto the surface.
    SurfacePixels surface = window_.lock_surface();
    window_.unlock_surface();
    use_conversion_buffer_ = !surface.has_palette_layout();
    if (use_conversion_buffer_) {
        conversion_buffer_.assign(
            static_cast<size_t>(placement.surface.width) * placement.surface.height, 0);
    } else {
        conversion_buffer_ = {};
    }
    // A new surface has not been given the colours, even if the palette is unchanged.
    colours_set_ = false;
    return true;
}

Frame DisplayRefresh::begin_frame(const SurfacePixels& surface) {
    Frame frame;
    int width = placement_.surface.width;
    int height = placement_.surface.height;
    // A surface smaller than asked for is never drawn on.
    if (surface.pixels == nullptr || surface.width < width || surface.height < height) {
        return frame;
    }
    if (use_conversion_buffer_) {
        return {conversion_buffer_.data(), width, height, width};
    }
    // Frame counts its pitch in pixels and the surface in bytes: 2560 bytes are 640 pixels.
    return {reinterpret_cast<uint32_t*>(surface.pixels), width, height, surface.pitch / 4};
}

std::vector<PixelRect> DisplayRefresh::draw(const Frame& frame, const PageShape& shape, bool full,
                                            const std::vector<PixelRect>& changed) {
    Size page = shape.pixels();
    if (!scaler_ || !scaler_->made_for(placement_, page)) {
        scaler_.emplace(placement_, page);
    }
    const PictureScaler& scaler = *scaler_;
    PixelRect whole_page{0, 0, page.width, page.height};
    if (shape.kind == PageKind::kIndexed && overlay_ == nullptr) {
        if (changed.empty()) {
            return {};
        }
        PixelConverter converter(snapshot_palette_, shape.bits_per_pixel <= 4);
        const uint8_t* snapshot = snapshot_.data();
        // Converts just the pixels the scaler asks for, so a small change does not cost a
        // conversion of the whole page.
        PageRowSource source = [&](int y, int x, int count, uint32_t* out) {
            converter.convert(snapshot + static_cast<size_t>(y) * page.width + x, out, count);
        };
        if (full) {
            // The border around the picture is cleared only in a full paint; the partial path
            // below leaves it alone.
            frame.fill_outside(placement_.picture, 0);
            scaler.draw(frame, whole_page, source);
            return {{0, 0, frame.width, frame.height}};
        }
        std::vector<PixelRect> shown;
        for (const PixelRect& rect : changed) {
            scaler.draw(frame, rect, source);
            PixelRect on_surface = scaler.surface_rect(rect);
            if (!on_surface.empty()) {
                shown.push_back(on_surface);
            }
        }
        return shown;
    }

    // Text pages, 32-bit pages and pages under an overlay: the whole page in
    // 32-bit pixels first, then scaled.
    picture_.resize(static_cast<size_t>(page.width) * page.height);
    Frame picture{picture_.data(), page.width, page.height, page.width};
    switch (shape.kind) {
        case PageKind::kIndexed: {
            if (!full && changed.empty()) {
                return {};
            }
            PixelConverter converter(snapshot_palette_, shape.bits_per_pixel <= 4);
            for (int y = 0; y < page.height; ++y) {
                converter.convert(snapshot_.data() + static_cast<size_t>(y) * page.width,
                                  picture.row(y), page.width);
            }
            break;
        }
        case PageKind::kTrueColour:
            std::memcpy(picture_.data(), snapshot_.data(), picture_.size() * sizeof(uint32_t));
            break;
        case PageKind::kText:
            if (!draw_text(picture, shape, full)) {
                return {};
            }
            break;
    }
    if (overlay_ != nullptr) {
        // Drawn after the page, so that it covers cells just redrawn, and before scaling, so that
        // it grows with the page.
        overlay_->draw(picture);
    }
    frame.fill_outside(placement_.picture, 0);
    scaler.draw(frame, whole_page, [&](int y, int x, int count, uint32_t* out) {
        std::memcpy(out, picture.row(y) + x, static_cast<size_t>(count) * sizeof(uint32_t));
    });
    return {{0, 0, frame.width, frame.height}};
}

void DisplayRefresh::finish_frame(const SurfacePixels& surface,
                                  const std::vector<PixelRect>& rects) {
    if (!use_conversion_buffer_) {
        return;
    }
    const int width = placement_.surface.width;
    for (const PixelRect& rect : rects) {
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const uint32_t* from = conversion_buffer_.data() + static_cast<size_t>(y) * width;
            // Rows in the conversion buffer are width pixels apart, those on the surface pitch
            // bytes apart, so the two are stepped separately.
            uint8_t* to = surface.pixels + static_cast<size_t>(y) * surface.pitch;
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                uint8_t* pixel = to + static_cast<size_t>(x) * surface.bytes_per_pixel;
                if (surface.bytes_per_pixel == 1) {
                    *pixel = colour_index(from[x]);
                    continue;
                }
                uint32_t colour = from[x];
                uint32_t value = place_channel((colour >> 16) & 0xFF, surface.red_mask) |
                                 place_channel((colour >> 8) & 0xFF, surface.green_mask) |
                                 place_channel(colour & 0xFF, surface.blue_mask);
                // The surface holds native-endian pixel values.
                std::memcpy(pixel, &value, static_cast<size_t>(surface.bytes_per_pixel));
            }
        }
    }
}

// Remembers each result, so the palette is searched once per colour until it changes. An exact
// match ends the search; on a tie the lower index stays, because only a smaller distance replaces
// it.
uint8_t DisplayRefresh::colour_index(uint32_t colour) {
    colour &= 0xFFFFFF;
    auto known = colour_indexes_.find(colour);
    if (known != colour_indexes_.end()) {
        return known->second;
    }
    // The palette entry of that colour, or the nearest one (a dialog's
    // colours on a page whose palette lacks them).
    int best = 0;
    int best_distance = squared_distance(colour, snapshot_palette_[0]);
    for (int index = 1; index < 256 && best_distance != 0; ++index) {
        int distance = squared_distance(colour, snapshot_palette_[index]);
        if (distance < best_distance) {
            best = index;
            best_distance = distance;
        }
    }
    colour_indexes_.emplace(colour, static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
}

bool DisplayRefresh::draw_text(const Frame& picture, const PageShape& shape, bool full) {
    size_t cells = static_cast<size_t>(shape.width) * shape.height;
    bool redraw_all = full || drawn_cells_.size() != cells * 2;
    if (redraw_all) {
        drawn_cells_.assign(cells * 2, 0);
    }
    // Blinking characters hide while bit 3 of the frame counter is set; the
    // cursor shows while bit 2 is set.
    bool blink_hidden = (frame_counter_ & 8) != 0;
    bool blink_phase_changed = blink_hidden != drawn_blink_phase_;
    bool cursor_shown = shape.cursor_visible && (frame_counter_ & 4) != 0;
    // The page counts the cursor's row and column from 1, the loops below from 0.
    int cursor_row = shape.cursor_row - 1;
    int cursor_column = shape.cursor_column - 1;
    bool any = false;
    for (int row = 0; row < shape.height; ++row) {
        for (int column = 0; column < shape.width; ++column) {
            size_t at = (static_cast<size_t>(row) * shape.width + column) * 2;
            uint8_t character = snapshot_[at];
            uint8_t attribute = snapshot_[at + 1];
            bool cursor_here = shape.cursor_visible && row == cursor_row && column == cursor_column;
            bool cursor_left = row == drawn_cursor_row_ && column == drawn_cursor_column_;
            bool changed = character != drawn_cells_[at] || attribute != drawn_cells_[at + 1];
            bool blinking = (attribute & 0x80) != 0 && blink_phase_changed;
            // The cursor's cell is redrawn at each refresh to follow its blinking, and the cell it
            // was last in is redrawn to wipe it off. Blinking characters need it only when their
            // phase flips.
            if (!redraw_all && !changed && !blinking && !cursor_here && !cursor_left) {
                continue;
            }
            draw_cell(picture, shape, row, column, (attribute & 0x80) != 0 && blink_hidden,
                      cursor_here && cursor_shown);
            drawn_cells_[at] = character;
            drawn_cells_[at + 1] = attribute;
            any = true;
        }
    }
    drawn_blink_phase_ = blink_hidden;
    // No cell has row -1, so a hidden cursor is wiped off once and then causes no more drawing.
    drawn_cursor_row_ = shape.cursor_visible ? cursor_row : -1;
    drawn_cursor_column_ = shape.cursor_visible ? cursor_column : -1;
    return any;
}

void DisplayRefresh::draw_cell(const Frame& picture, const PageShape& shape, int row, int column,
                               bool hidden, bool with_cursor) const {
    size_t cell = (static_cast<size_t>(row) * shape.width + column) * 2;
    uint8_t character = snapshot_[cell];
    uint8_t attribute = snapshot_[cell + 1];
    // Bits 0 to 3 choose the foreground, bits 4 to 6 the background, and bit 7 marks blinking:
    // 0x9E is entry 14 on entry 1, blinking.
    uint32_t foreground = snapshot_palette_[attribute & 15];
    uint32_t background = snapshot_palette_[(attribute >> 4) & 7];
    const uint8_t* glyph = glyph_rows(shape.cell_height, character);
    if (glyph == nullptr) {
        static constexpr uint8_t kBlankRows[16] = {};
        glyph = kBlankRows;  // a cell height with no font shows blank cells
    }
    // Double-width cells spread each glyph pixel over two.
    int widen = shape.cell_width / 8;
    int left = column * shape.cell_width;
    int top = row * shape.cell_height;
    for (int line = 0; line < shape.cell_height && top + line < picture.height; ++line) {
        uint8_t bits = hidden ? 0 : glyph[line];
        // Tested after hidden, so the cursor shows even over a character that is blinked off.
        if (with_cursor && line >= shape.cursor_first_line && line <= shape.cursor_last_line) {
            bits = 0xFF;
        }
        uint32_t* to = picture.row(top + line);
        for (int x = 0; x < shape.cell_width && left + x < picture.width; ++x) {
            // The highest bit is the leftmost pixel. In a cell 16 wide, widen is 2: x 0 and 1 test
            // 0x80, x 14 and 15 test 0x01. The division needs cells at least 8 wide.
            to[left + x] = (bits & (0x80 >> (x / widen))) ? foreground : background;
        }
    }
}

// Every return from refresh passes through here, so a pause requested during drawing is answered
// at the end. The caller gets the value from before the reset, and so still sees the -1.
int32_t DisplayRefresh::finish() {
    answer_display_pause(console_.screen);
    int32_t shown = console_.flags.auto_display.load();
    if (shown == -1) {
        console_.flags.auto_display.store(0);
    }
    return shown;
}
