#include "present/refresh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <thread>

#include "present/page_changes.h"
#include "present/pixel_convert.h"
#include "screen/font.h"

namespace {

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

// The depths to ask for, best first: 8 bits for a page of 16 colours, whose
// colour numbers then go onto the surface as they are; 32 bits for the others.
std::array<SurfaceDepth, 3> depths_for(bool sixteen_colours) {
    using enum SurfaceDepth;
    if (sixteen_colours) {
        return {kIndexed, kTrueColour, kAnyFormat};
    }
    return {kTrueColour, kAnyFormat, kIndexed};
}

// The page's palette with the entries a 16-colour page's surface adds above
// its colours: the border's black and the overlay's colours.
Palette with_own_entries(const Palette& page, const Overlay* overlay) {
    Palette entries = page;
    entries[kBorderEntry] = 0xFF000000;
    if (overlay != nullptr) {
        std::span<const uint32_t> colours = overlay->colours();
        size_t count = std::min(colours.size(), static_cast<size_t>(kMaxOverlayColours));
        for (size_t k = 0; k < count; ++k) {
            entries[kFirstOverlayEntry + k] = 0xFF000000 | (colours[k] & 0xFFFFFF);
        }
    }
    return entries;
}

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

Size DisplayRefresh::PageShape::pixels() const {
    if (kind == PageKind::kText) {
        return {width * cell_width, height * cell_height};
    }
    return {width, height};
}

bool DisplayRefresh::PageShape::sixteen_colours() const {
    return kind == PageKind::kText || (kind == PageKind::kIndexed && bits_per_pixel <= 4);
}

DisplayRefresh::DisplayRefresh(Console& console, Window& window, Size desktop,
                               DisplaySettings start)
    : console_(console), window_(window), desktop_(desktop) {
    choice_.requested_factor = std::max(start.scale, 0);
    choice_.full_screen = start.full_screen ? FullScreen::kWholeFactor : FullScreen::kWindow;
}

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
    if (choice_.full_screen != FullScreen::kWindow || size.empty()) {
        return;
    }
    // The size the last mode set made comes back as a resize: nothing to do.
    if (have_surface_ && size == placement_.surface) {
        return;
    }
    choice_.resized_to = size;
}

DisplaySettings DisplayRefresh::settings() const {
    DisplaySettings settings;
    settings.full_screen = choice_.full_screen != FullScreen::kWindow;
    settings.scale = choice_.requested_factor;
    if (!choice_.resized_to.empty() && !page_size_.empty()) {
        settings.scale = window_factor(choice_, page_size_, desktop_);
    }
    return settings;
}

std::optional<Point> DisplayRefresh::page_point(int x, int y) const {
    if (!have_surface_) {
        return std::nullopt;
    }
    return ::page_point(placement_, page_size_, x, y);
}

int32_t DisplayRefresh::refresh() {
    ++frame_counter_;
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
        auto guard = console_.screen.lock_to_read();
        if (console_.screen.pages_rebuilt.exchange(false)) {
            frame_valid_ = false;
        }
        if (!read_shape(shape)) {
            return finish();
        }
    }
    page_size_ = shape.pixels();
    handle_full_screen_request(page_size_);
    if (!ensure_video_mode(place_page(page_size_, desktop_, choice_), shape.sixteen_colours())) {
        return finish();
    }

    SurfacePixels surface = window_.lock_surface();
    if (!surface_fits(surface)) {
        window_.unlock_surface();
        return finish();
    }
    bool full = !frame_valid_;
    std::vector<ExclusiveRect> changed;
    {
        auto guard = console_.screen.lock_to_read();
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
    // A page of 16 colours goes onto an 8-bit surface as its colour numbers.
    const bool numbers_on_surface = surface.is_indexed() && shape.sixteen_colours();
    std::vector<ExclusiveRect> shown = draw(surface, shape, numbers_on_surface, full, changed);
    window_.unlock_surface();
    if (shown.empty()) {
        return finish();
    }
    if (surface.is_indexed()) {
        set_surface_colours(numbers_on_surface);
    }
    window_.present(shown);
    frame_valid_ = true;
    return finish();
}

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
    size_t size = static_cast<size_t>(shape.width) * shape.height * bytes_per_pixel;
    // A page without its pixel store shows nothing.
    return size > 0 && page->pixels.size() >= size;
}

bool DisplayRefresh::take_changes(const PageShape& shape, bool& full,
                                  std::vector<ExclusiveRect>& changed) {
    PageShape now;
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
        size_t entries = size_t{1} << std::min(shape.bits_per_pixel, 8);
        if (std::equal(page.palette.begin(), page.palette.begin() + entries,
                       snapshot_palette_.begin())) {
            // Nothing drawn since the snapshot (a prompt waiting for a key):
            // nothing to compare.
            if (console_.screen.writes() != snapshot_writes_) {
                changed = copy_changed_rows(page.pixels.data(), snapshot_.data(), shape.width,
                                            shape.height);
                snapshot_writes_ = console_.screen.writes();
            }
            return true;
        }
    }
    // Everything again: a new page, a new palette, a 32-bit or text page
    // (their drawing finds what changed itself), or a full repaint.
    if (shape.kind == PageKind::kIndexed || !same_shape) {
        full = true;
    }
    if (page.palette != snapshot_palette_) {
        snapshot_palette_ = page.palette;
        colour_indexes_.clear();
        full = true;
    }
    snapshot_.resize(size);
    std::memcpy(snapshot_.data(), page.pixels.data(), size);
    snapshot_shape_ = shape;
    snapshot_writes_ = console_.screen.writes();
    have_snapshot_ = true;
    changed = {{0, 0, shape.pixels().width, shape.pixels().height}};
    return true;
}

void DisplayRefresh::handle_full_screen_request(Size page) {
    if (console_.flags.full_screen_presses.load() <= 0) {
        return;
    }
    console_.flags.full_screen_presses.fetch_sub(1);
    FullScreen next = next_full_screen(choice_.full_screen, page, desktop_);
    if (next == choice_.full_screen) {
        return;
    }
    choice_.full_screen = next;
    force_mode_set_ = true;
    frame_valid_ = false;
}

bool DisplayRefresh::ensure_video_mode(const Placement& placement, bool sixteen_colours) {
    // The best depth this display has not refused, then the ones after it.
    const std::array<SurfaceDepth, 3> order = depths_for(sixteen_colours);
    auto refused = [&](SurfaceDepth depth) { return refused_depths_.count(depth) != 0; };
    const auto wanted = std::find_if_not(order.begin(), order.end(), refused);
    bool same_surface = have_surface_ && placement.surface == placement_.surface &&
                        placement.full_screen == placement_.full_screen && depth_ == *wanted;
    if (same_surface && !force_mode_set_) {
        if (!(placement == placement_)) {
            placement_ = placement;  // the page moved on the same surface
            frame_valid_ = false;
        }
        return true;
    }
    force_mode_set_ = false;
    frame_valid_ = false;
    have_surface_ = false;
    VideoModeRequest request{placement.surface.width, placement.surface.height,
                             placement.full_screen, !placement.full_screen, *wanted};
    if (open(request, placement)) {
        return true;
    }
    // A display may refuse a mode for a moment (a server busy with another
    // change): the same mode again at the next refreshes, then the other
    // depths at once, never endlessly.
    if (++failed_attempts_ < kModeSetAttempts) {
        return false;
    }
    for (auto next = wanted + 1; next != order.end(); ++next) {
        if (refused(*next)) {
            continue;
        }
        request.depth = *next;
        if (open(request, placement)) {
            refused_depths_.insert(wanted, next);
            return true;
        }
    }
    if (placement.full_screen) {
        // Full screen is out of reach; the window may still open.
        choice_.full_screen = FullScreen::kWindow;
        refused_depths_.clear();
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
    depth_ = request.depth;
    placement_ = placement;
    window_.show_cursor(!placement.full_screen);
    conversion_buffer_ = {};
    surface_colours_.reset();
    return true;
}

bool DisplayRefresh::surface_fits(const SurfacePixels& surface) const {
    // A surface smaller than asked for is never drawn on.
    return surface.pixels != nullptr && surface.width >= placement_.surface.width &&
           surface.height >= placement_.surface.height;
}

std::vector<ExclusiveRect> DisplayRefresh::draw(const SurfacePixels& surface,
                                                const PageShape& shape, bool numbers_on_surface,
                                                bool full,
                                                const std::vector<ExclusiveRect>& changed) {
    if (changed.empty()) {
        return {};
    }
    Size page = shape.pixels();
    if (!scaler_ || !scaler_->made_for(placement_, page)) {
        scaler_.emplace(placement_, page);
    }
    own_entries_palette_ = with_own_entries(snapshot_palette_, overlay_);
    // The page as colour numbers: an indexed page's own bytes, or the text
    // page's cells drawn (the whole page again when any changed).
    const uint8_t* numbers = nullptr;
    if (shape.kind == PageKind::kIndexed) {
        numbers = snapshot_.data();
    } else if (shape.kind == PageKind::kText) {
        if (!draw_text(shape, full)) {
            return {};
        }
        numbers = text_picture_.data();
        full = true;
    }
    const int width = placement_.surface.width;
    const int height = placement_.surface.height;
    use_conversion_buffer_ = !numbers_on_surface && !surface.has_palette_layout();
    if (!use_conversion_buffer_) {
        conversion_buffer_ = {};
        if (numbers_on_surface) {
            IndexedFrame frame{surface.pixels, width, height, surface.pitch};
            return draw_numbers(frame, numbers, full, changed);
        }
        Frame frame{reinterpret_cast<uint32_t*>(surface.pixels), width, height, surface.pitch / 4};
        return draw_pixels(frame, shape, numbers, full, changed);
    }
    // A surface in another layout: drawn in the Palette's first, then stored.
    conversion_buffer_.resize(static_cast<size_t>(width) * height);
    Frame frame{conversion_buffer_.data(), width, height, width};
    std::vector<ExclusiveRect> shown = draw_pixels(frame, shape, numbers, full, changed);
    finish_frame(surface, shown);
    return shown;
}

std::vector<ExclusiveRect> DisplayRefresh::surface_rects(
    const std::vector<ExclusiveRect>& page_rects) const {
    std::vector<ExclusiveRect> shown;
    for (const ExclusiveRect& rect : page_rects) {
        ExclusiveRect on_surface = scaler_->surface_rect(rect);
        if (!on_surface.empty()) {
            shown.push_back(on_surface);
        }
    }
    return shown;
}

std::vector<ExclusiveRect> DisplayRefresh::draw_numbers(const IndexedFrame& frame,
                                                        const uint8_t* numbers, bool full,
                                                        const std::vector<ExclusiveRect>& changed) {
    const PictureScaler& scaler = *scaler_;
    if (overlay_ != nullptr) {
        numbers = overlaid_numbers(numbers);
        full = true;
    }
    if (full) {
        frame.fill_outside(placement_.picture, kBorderEntry);
        scaler.draw(frame, {0, 0, page_size_.width, page_size_.height}, numbers);
        return {{0, 0, frame.width, frame.height}};
    }
    for (const ExclusiveRect& rect : changed) {
        scaler.draw(frame, rect, numbers);
    }
    return surface_rects(changed);
}

std::vector<ExclusiveRect> DisplayRefresh::draw_pixels(const Frame& frame, const PageShape& shape,
                                                       const uint8_t* numbers, bool full,
                                                       const std::vector<ExclusiveRect>& changed) {
    const PictureScaler& scaler = *scaler_;
    ExclusiveRect whole_page{0, 0, page_size_.width, page_size_.height};
    // A page of 16 colours takes the overlay's entries into its own numbers;
    // the numbers of other pages use every entry.
    if (numbers != nullptr && (overlay_ == nullptr || shape.sixteen_colours())) {
        const Palette* palette = &snapshot_palette_;
        if (overlay_ != nullptr) {
            numbers = overlaid_numbers(numbers);
            palette = &own_entries_palette_;
            full = true;
        }
        PixelConverter converter(*palette, shape.sixteen_colours());
        PageRowSource source = [&](int y, int x, int count, uint32_t* out) {
            converter.convert(numbers + static_cast<size_t>(y) * page_size_.width + x, out, count);
        };
        if (full) {
            frame.fill_outside(placement_.picture, 0);
            scaler.draw(frame, whole_page, source);
            return {{0, 0, frame.width, frame.height}};
        }
        for (const ExclusiveRect& rect : changed) {
            scaler.draw(frame, rect, source);
        }
        return surface_rects(changed);
    }

    // 32-bit pages and pages of 256 colours under an overlay: the whole page
    // in 32-bit pixels first, then scaled.
    draw_picture(shape, numbers);
    frame.fill_outside(placement_.picture, 0);
    const uint32_t* picture = picture_.data();
    scaler.draw(frame, whole_page, [&](int y, int x, int count, uint32_t* out) {
        std::memcpy(out, picture + static_cast<size_t>(y) * page_size_.width + x,
                    static_cast<size_t>(count) * sizeof(uint32_t));
    });
    return {{0, 0, frame.width, frame.height}};
}

void DisplayRefresh::draw_picture(const PageShape& shape, const uint8_t* numbers) {
    const int width = page_size_.width;
    picture_.resize(static_cast<size_t>(width) * page_size_.height);
    Frame picture{picture_.data(), width, page_size_.height, width};
    if (numbers == nullptr) {
        std::memcpy(picture_.data(), snapshot_.data(), picture_.size() * sizeof(uint32_t));
    } else {
        PixelConverter converter(snapshot_palette_, shape.sixteen_colours());
        for (int y = 0; y < picture.height; ++y) {
            converter.convert(numbers + static_cast<size_t>(y) * width, picture.row(y), width);
        }
    }
    if (overlay_ == nullptr) {
        return;
    }
    // The overlay's entries on a page of their own, then their colours over
    // the picture. No overlay draws an entry below its first.
    overlaid_.assign(picture_.size(), 0);
    overlay_->draw({overlaid_.data(), width, page_size_.height, width});
    for (size_t at = 0; at < picture_.size(); ++at) {
        if (overlaid_[at] >= kFirstOverlayEntry) {
            picture_[at] = own_entries_palette_[overlaid_[at]];
        }
    }
}

const uint8_t* DisplayRefresh::overlaid_numbers(const uint8_t* numbers) {
    const int width = page_size_.width;
    overlaid_.assign(numbers, numbers + static_cast<size_t>(width) * page_size_.height);
    overlay_->draw({overlaid_.data(), width, page_size_.height, width});
    return overlaid_.data();
}

void DisplayRefresh::set_surface_colours(bool numbers_on_surface) {
    const Palette& entries = numbers_on_surface ? own_entries_palette_ : snapshot_palette_;
    std::array<uint32_t, 256> colours{};
    std::transform(entries.begin(), entries.end(), colours.begin(),
                   [](uint32_t entry) { return entry & 0xFFFFFF; });
    if (surface_colours_ != colours) {
        window_.set_colours(colours.data(), static_cast<int>(colours.size()));
        surface_colours_ = colours;
    }
}

void DisplayRefresh::finish_frame(const SurfacePixels& surface,
                                  const std::vector<ExclusiveRect>& rects) {
    const int width = placement_.surface.width;
    for (const ExclusiveRect& rect : rects) {
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const uint32_t* from = conversion_buffer_.data() + static_cast<size_t>(y) * width;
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

bool DisplayRefresh::draw_text(const PageShape& shape, bool full) {
    size_t cells = static_cast<size_t>(shape.width) * shape.height;
    Size pixels = shape.pixels();
    size_t picture_size = static_cast<size_t>(pixels.width) * pixels.height;
    bool redraw_all =
        full || drawn_cells_.size() != cells * 2 || text_picture_.size() != picture_size;
    if (redraw_all) {
        drawn_cells_.assign(cells * 2, 0);
        text_picture_.assign(picture_size, 0);
    }
    // Blinking characters hide while bit 3 of the frame counter is set; the
    // cursor shows while bit 2 is set.
    bool blink_hidden = (frame_counter_ & 8) != 0;
    bool blink_phase_changed = blink_hidden != drawn_blink_phase_;
    bool cursor_shown = shape.cursor_visible && (frame_counter_ & 4) != 0;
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
            if (!redraw_all && !changed && !blinking && !cursor_here && !cursor_left) {
                continue;
            }
            draw_cell(shape, row, column, (attribute & 0x80) != 0 && blink_hidden,
                      cursor_here && cursor_shown);
            drawn_cells_[at] = character;
            drawn_cells_[at + 1] = attribute;
            any = true;
        }
    }
    drawn_blink_phase_ = blink_hidden;
    drawn_cursor_row_ = shape.cursor_visible ? cursor_row : -1;
    drawn_cursor_column_ = shape.cursor_visible ? cursor_column : -1;
    return any;
}

void DisplayRefresh::draw_cell(const PageShape& shape, int row, int column, bool hidden,
                               bool with_cursor) {
    size_t cell = (static_cast<size_t>(row) * shape.width + column) * 2;
    uint8_t character = snapshot_[cell];
    uint8_t attribute = snapshot_[cell + 1];
    auto foreground = static_cast<uint8_t>(attribute & 15);
    auto background = static_cast<uint8_t>((attribute >> 4) & 7);
    const uint8_t* glyph = glyph_rows(shape.cell_height, character);
    if (glyph == nullptr) {
        static constexpr uint8_t kBlankRows[16] = {};
        glyph = kBlankRows;  // a cell height with no font shows blank cells
    }
    // Double-width cells spread each glyph pixel over two.
    int widen = shape.cell_width / 8;
    int left = column * shape.cell_width;
    int top = row * shape.cell_height;
    const Size picture = shape.pixels();
    for (int line = 0; line < shape.cell_height && top + line < picture.height; ++line) {
        uint8_t bits = hidden ? 0 : glyph[line];
        if (with_cursor && line >= shape.cursor_first_line && line <= shape.cursor_last_line) {
            bits = 0xFF;
        }
        uint8_t* to = text_picture_.data() + static_cast<size_t>(top + line) * picture.width;
        for (int x = 0; x < shape.cell_width && left + x < picture.width; ++x) {
            to[left + x] = (bits & (0x80 >> (x / widen))) ? foreground : background;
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
