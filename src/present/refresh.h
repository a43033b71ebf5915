#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "present/conversion_buffer.h"
#include "present/display_layout.h"
#include "present/display_settings.h"
#include "present/look.h"
#include "present/mode_choice.h"
#include "present/overlay.h"
#include "present/page_shape.h"
#include "present/page_snapshot.h"
#include "present/picture_scaler.h"
#include "present/surface_palette.h"
#include "present/text_page_renderer.h"
#include "present/window.h"

// The display refresh: copies what changed on the display page into the
// window, scaled to the window's size, and follows the page's size, the
// player's resizes and Alt+Enter with the window's size and full-screen
// state. A page of 16 colours (and the text page) goes onto an 8-bit surface
// as its colour numbers, which SDL turns into the display's pixels as it
// presents them; other pages, and displays that give no 8-bit surface, get a
// 32-bit one. Host thread only.
//
// It composes the parts that each do one thing: the page's snapshot (what
// changed), the mode rules (which surface to ask for, and falling back), the
// text page's renderer, the scaler, the surface's palette entries and the
// conversion buffer; see README.md in this folder.
class DisplayRefresh {
  public:
    // desktop: the desktop's size before the first mode set (empty when
    // unknown: no full screen then); start: how the window starts.
    DisplayRefresh(Console& console, Window& window, Size desktop, DisplaySettings start = {});

    // One refresh; returns auto_display as it was before an end-of-refresh
    // reset of -1 to 0.
    int32_t refresh();

    // The overlay drawn over the page, or none. Changing it repaints in full
    // at the next refresh.
    void set_overlay(const Overlay* overlay);
    // The next refresh repaints the whole window.
    void invalidate() { frame_valid_ = false; }
    // The window was uncovered: shows the whole surface again at once.
    void expose();
    // The player resized the window; the next refresh follows.
    void resize(int width, int height);
    // The look of the picture; a change repaints in full at the next refresh
    // (the CRT look wants a 32-bit surface: a new one, then).
    void set_look(Look look);
    Look look() const { return look_; }

    // Set once no surface can be had at all: the message the program ends
    // with ("Unable to open the window: " and SDL's reason).
    const std::optional<std::string>& failure() const { return failure_; }

    // How the player left the window: the factor of a window they resized
    // (else the one it started with) and whether it is in full screen.
    DisplaySettings settings() const;
    // The page pixel under a surface point (mouse clicks), none outside the
    // picture; and the page's size in pixels.
    std::optional<Point> page_point(int x, int y) const;
    Size page_size() const { return page_size_; }

    int window_width() const { return have_surface_ ? placement_.surface.width : 0; }
    int window_height() const { return have_surface_ ? placement_.surface.height : 0; }
    FullScreen full_screen() const { return choice_.full_screen; }
    bool frame_valid() const { return frame_valid_; }
    uint32_t frame_counter() const { return frame_counter_; }
    const Placement& placement() const { return placement_; }
    SurfaceDepth depth() const { return depth_; }
    // Whether the last drawing went through the window-sized 32-bit buffer
    // (a surface in another layout than the Palette's).
    bool uses_conversion_buffer() const { return use_conversion_buffer_; }

  private:
    // The display page's shape, under the page lock; none when there is no
    // page to show.
    std::optional<PageShape> read_display_shape();
    // What changed on the page since the last refresh, under the page lock;
    // none when the page has changed layout since read_display_shape.
    std::optional<PageChanges> take_changes(const PageShape& shape);
    // Sets the surface the placement needs, if it is not the one there is;
    // false when there is none to draw on this time.
    bool ensure_video_mode(const Placement& placement, bool sixteen_colours);
    bool open(const VideoModeRequest& request, const Placement& placement);
    void handle_full_screen_request(Size page);
    // Whether the surface is at least the size the placement asks for.
    bool surface_fits(const SurfacePixels& surface) const;
    // Draws what changed; the surface rectangles to present.
    std::vector<ExclusiveRect> draw(const SurfacePixels& surface, const PageShape& shape,
                                    bool numbers_on_surface, const PageChanges& changes);
    // The surface rectangles that page rectangles cover, the empty ones left out.
    std::vector<ExclusiveRect> surface_rects(const std::vector<ExclusiveRect>& page_rects) const;
    // The page's colour numbers straight onto an 8-bit surface: the whole
    // page when full, else the changed page rectangles.
    std::vector<ExclusiveRect> draw_numbers(const IndexedFrame& frame, const uint8_t* numbers,
                                            bool full, const std::vector<ExclusiveRect>& rects);
    // Onto a 32-bit frame: the surface, or the conversion buffer; in the
    // CRT look, its levels over what was drawn.
    std::vector<ExclusiveRect> draw_look(const Frame& frame, const PageShape& shape,
                                         const uint8_t* numbers, bool full,
                                         const std::vector<ExclusiveRect>& rects);
    std::vector<ExclusiveRect> draw_pixels(const Frame& frame, const PageShape& shape,
                                           const uint8_t* numbers, bool full,
                                           const std::vector<ExclusiveRect>& rects);
    // The whole page in 32-bit pixels in picture_, the overlay over it.
    void draw_picture(const PageShape& shape, const uint8_t* numbers);
    // The page's colour numbers with the overlay's entries over them, in
    // overlaid_.
    const uint8_t* overlaid_numbers(const uint8_t* numbers);
    // Gives an 8-bit surface the colours its pixels stand for, when they
    // changed.
    void set_surface_colours(bool numbers_on_surface);
    // Shows the pointer in a window, and in full screen while an overlay is
    // open.
    void show_cursor();
    int32_t finish();

    Console& console_;
    Window& window_;
    Size desktop_;
    WindowChoice choice_;
    Look look_ = Look::kSharp;
    const Overlay* overlay_ = nullptr;

    // The surface and where the page goes on it.
    Size page_size_;
    Placement placement_;
    bool have_surface_ = false;
    SurfaceDepth depth_ = SurfaceDepth::kTrueColour;
    bool force_mode_set_ = false;
    ModeHistory mode_history_;
    std::optional<std::string> failure_;

    bool frame_valid_ = false;
    uint32_t frame_counter_ = 0;
    PageSnapshot snapshot_;
    TextPageRenderer text_renderer_;
    std::optional<PictureScaler> scaler_;
    std::optional<CrtPattern> crt_;
    // What a 16-colour page's numbers stand for, with the overlay's entries.
    Palette own_entries_palette_{};
    SurfaceColours surface_colours_;
    bool use_conversion_buffer_ = false;
    ConversionBuffer conversion_buffer_;

    // The page in 32-bit pixels, page-sized: 32-bit pages and pages of 256
    // colours under an overlay are drawn here first, then scaled.
    std::vector<uint32_t> picture_;
    // Page-sized colour numbers: a 16-colour page with the overlay over it,
    // or the overlay alone for other pages.
    std::vector<uint8_t> overlaid_;
};
