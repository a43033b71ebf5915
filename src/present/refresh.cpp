// The display refresh: from the display page to the window's pixels, once
// per host pass.
#include "present/refresh.h"

#include <algorithm>
#include <cstring>

#include "console/host_duties.h"
#include "present/pixel_convert.h"

DisplayRefresh::DisplayRefresh(Console& console, Window& window, Size desktop,
                               DisplaySettings start)
    : console_(console), window_(window), desktop_(desktop), look_(start.look) {
    choice_.requested_factor = std::max(start.scale, 0);
    choice_.full_screen = start.full_screen ? FullScreen::kWholeFactor : FullScreen::kWindow;
}

void DisplayRefresh::set_overlay(const Overlay* overlay) {
    overlay_ = overlay;
    frame_valid_ = false;
    if (have_surface_) {
        show_cursor();
    }
}

void DisplayRefresh::show_cursor() {
    // Full screen hides the pointer, and a hidden pointer reports relative
    // motion only, so that a click would land where the pointer is not: it
    // is shown while an overlay that takes clicks is open.
    window_.show_cursor(!placement_.full_screen || overlay_ != nullptr);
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

void DisplayRefresh::set_look(Look look) {
    if (look != look_) {
        look_ = look;
        frame_valid_ = false;
    }
}

DisplaySettings DisplayRefresh::settings() const {
    DisplaySettings settings;
    settings.look = look_;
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
    const std::optional<PageShape> shape = read_display_shape();
    if (!shape) {
        return finish();
    }
    page_size_ = shape->pixels();
    handle_full_screen_request(page_size_);
    // The CRT look scales the colours of each pixel: it needs 32 bits.
    const bool numbers_wanted = shape->sixteen_colours() && look_ == Look::kSharp;
    if (!ensure_video_mode(place_page(page_size_, desktop_, choice_), numbers_wanted)) {
        return finish();
    }

    SurfacePixels surface = window_.lock_surface();
    if (!surface_fits(surface)) {
        window_.unlock_surface();
        return finish();
    }
    std::optional<PageChanges> changes = take_changes(*shape);
    if (!changes) {
        // Rebuilt since it was first read: the next refresh starts afresh.
        frame_valid_ = false;
        window_.unlock_surface();
        return finish();
    }
    // A page of 16 colours goes onto an 8-bit surface as its colour numbers.
    const bool numbers_on_surface = surface.is_indexed() && shape->sixteen_colours();
    std::vector<ExclusiveRect> shown = draw(surface, *shape, numbers_on_surface, *changes);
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

std::optional<PageShape> DisplayRefresh::read_display_shape() {
    auto guard = console_.screen.lock_to_read();
    if (console_.screen.pages_rebuilt.exchange(false)) {
        frame_valid_ = false;
    }
    const ScreenPage* page = console_.screen.display();
    if (page == nullptr) {
        return std::nullopt;
    }
    return read_page_shape(*page);
}

std::optional<PageChanges> DisplayRefresh::take_changes(const PageShape& shape) {
    auto guard = console_.screen.lock_to_read();
    bool full = !frame_valid_;
    if (console_.screen.pages_rebuilt.exchange(false)) {
        full = true;
    }
    const ScreenPage* page = console_.screen.display();
    if (page == nullptr) {
        return std::nullopt;
    }
    const std::optional<PageShape> now = read_page_shape(*page);
    if (!now || !now->same_layout(shape)) {
        return std::nullopt;
    }
    return snapshot_.take(*page, shape, console_.screen.writes(), full);
}

void DisplayRefresh::handle_full_screen_request(Size page) {
    if (console_.flags.full_screen_presses.load() <= 0) {
        return;
    }
    console_.flags.full_screen_presses.fetch_sub(1);
    if (window_.toggle_own_full_screen()) {
        return;
    }
    FullScreen next = next_full_screen(choice_.full_screen, page, desktop_);
    if (next == choice_.full_screen) {
        return;
    }
    choice_.full_screen = next;
    force_mode_set_ = true;
    frame_valid_ = false;
}

bool DisplayRefresh::ensure_video_mode(const Placement& placement, bool sixteen_colours) {
    const ModeWish wish{placement.surface, placement.full_screen, sixteen_colours};
    const SurfaceDepth wanted = wanted_depth(wish, mode_history_);
    bool same_surface = have_surface_ && placement.surface == placement_.surface &&
                        placement.full_screen == placement_.full_screen && depth_ == wanted;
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
    // Each step asks for a later depth than the one before: a few at most.
    VideoModeRequest request = mode_request(wish, wanted);
    for (;;) {
        if (open(request, placement)) {
            mode_history_ = after_opening(wish, mode_history_, request.depth);
            return true;
        }
        ModeStep step = after_refusal(wish, mode_history_, request);
        mode_history_ = step.history;
        switch (step.action) {
            case ModeStep::Action::kAsk:
                request = step.request;
                continue;
            case ModeStep::Action::kWaitForNextRefresh:
                return false;
            case ModeStep::Action::kLeaveFullScreen:
                choice_.full_screen = FullScreen::kWindow;
                force_mode_set_ = true;
                return false;
            case ModeStep::Action::kGiveUp:
                failure_ = "Unable to open the window: " + window_.error();
                return false;
        }
    }
}

bool DisplayRefresh::open(const VideoModeRequest& request, const Placement& placement) {
    if (!window_.set_video_mode(request)) {
        return false;
    }
    have_surface_ = true;
    depth_ = request.depth;
    placement_ = placement;
    show_cursor();
    conversion_buffer_.release();
    surface_colours_.forget();
    return true;
}

bool DisplayRefresh::surface_fits(const SurfacePixels& surface) const {
    // A surface smaller than asked for is never drawn on.
    return surface.pixels != nullptr && surface.width >= placement_.surface.width &&
           surface.height >= placement_.surface.height;
}

std::vector<ExclusiveRect> DisplayRefresh::draw(const SurfacePixels& surface,
                                                const PageShape& shape, bool numbers_on_surface,
                                                const PageChanges& changes) {
    if (changes.rects.empty()) {
        return {};
    }
    Size page = shape.pixels();
    if (!scaler_ || !scaler_->made_for(placement_, page)) {
        scaler_.emplace(placement_, page);
    }
    own_entries_palette_ = with_own_entries(snapshot_.palette(), overlay_);
    // The page as colour numbers: an indexed page's own bytes, or the text
    // page's cells drawn (the whole page again when any changed).
    const uint8_t* numbers = nullptr;
    bool full = changes.full;
    if (shape.kind == PageKind::kIndexed) {
        numbers = snapshot_.pixels();
    } else if (shape.kind == PageKind::kText) {
        if (!text_renderer_.draw(shape, snapshot_.pixels(), frame_counter_, full)) {
            return {};
        }
        numbers = text_renderer_.picture();
        full = true;
    }
    const int width = placement_.surface.width;
    const int height = placement_.surface.height;
    use_conversion_buffer_ = !numbers_on_surface && !surface.has_palette_layout();
    if (!use_conversion_buffer_) {
        conversion_buffer_.release();
        if (numbers_on_surface) {
            IndexedFrame frame{surface.pixels, width, height, surface.pitch};
            return draw_numbers(frame, numbers, full, changes.rects);
        }
        Frame frame{reinterpret_cast<uint32_t*>(surface.pixels), width, height, surface.pitch / 4};
        return draw_look(frame, shape, numbers, full, changes.rects);
    }
    // A surface in another layout: drawn in the Palette's first, then stored.
    std::vector<ExclusiveRect> shown =
        draw_look(conversion_buffer_.frame(width, height), shape, numbers, full, changes.rects);
    conversion_buffer_.store(surface, shown, snapshot_.palette());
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
                                                        const std::vector<ExclusiveRect>& rects) {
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
    for (const ExclusiveRect& rect : rects) {
        scaler.draw(frame, rect, numbers);
    }
    return surface_rects(rects);
}

std::vector<ExclusiveRect> DisplayRefresh::draw_look(const Frame& frame, const PageShape& shape,
                                                     const uint8_t* numbers, bool full,
                                                     const std::vector<ExclusiveRect>& rects) {
    std::vector<ExclusiveRect> shown = draw_pixels(frame, shape, numbers, full, rects);
    if (look_ == Look::kCrt) {
        if (!crt_ || !crt_->made_for(placement_, page_size_)) {
            crt_.emplace(placement_, page_size_);
        }
        crt_->apply(frame, shown);
    }
    return shown;
}

std::vector<ExclusiveRect> DisplayRefresh::draw_pixels(const Frame& frame, const PageShape& shape,
                                                       const uint8_t* numbers, bool full,
                                                       const std::vector<ExclusiveRect>& rects) {
    const PictureScaler& scaler = *scaler_;
    ExclusiveRect whole_page{0, 0, page_size_.width, page_size_.height};
    // A page of 16 colours takes the overlay's entries into its own numbers;
    // the numbers of other pages use every entry.
    if (numbers != nullptr && (overlay_ == nullptr || shape.sixteen_colours())) {
        const Palette* palette = &snapshot_.palette();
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
        for (const ExclusiveRect& rect : rects) {
            scaler.draw(frame, rect, source);
        }
        return surface_rects(rects);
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
    if (numbers == nullptr) {
        std::memcpy(picture_.data(), snapshot_.pixels(), picture_.size() * sizeof(uint32_t));
    } else {
        PixelConverter converter(snapshot_.palette(), shape.sixteen_colours());
        for (int y = 0; y < page_size_.height; ++y) {
            converter.convert(numbers + static_cast<size_t>(y) * width,
                              picture_.data() + static_cast<size_t>(y) * width, width);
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
    const Palette& entries = numbers_on_surface ? own_entries_palette_ : snapshot_.palette();
    if (std::optional<SurfaceColours::Colours> colours = surface_colours_.update(entries)) {
        window_.set_colours(colours->data(), static_cast<int>(colours->size()));
    }
}

int32_t DisplayRefresh::finish() {
    answer_display_pause(console_.screen);
    return refresh_done(console_.flags);
}
