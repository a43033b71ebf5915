#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/page.h"
#include "present/display_layout.h"
#include "present/display_settings.h"
#include "present/overlay.h"
#include "present/picture_scaler.h"
#include "present/window.h"

// A mode that cannot be set is tried on this many refreshes before the
// refresh falls back to the other surface depths.
inline constexpr int kModeSetAttempts = 3;

// The display refresh: copies what changed on the display page into the
// window, scaled to the window's size, and follows the page's size, the
// player's resizes and Alt+Enter with the window's size and full-screen
// state. A page of 16 colours (and the text page) goes onto an 8-bit surface
// as its colour numbers, which SDL turns into the display's pixels as it
// presents them; other pages, and displays that give no 8-bit surface, get a
// 32-bit one. Host thread only.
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
    enum class PageKind { kIndexed, kTrueColour, kText };

    // What the refresh reads of the display page, taken under the page lock.
    struct PageShape {
        PageKind kind = PageKind::kIndexed;
        int width = 0;  // pixels (text: columns)
        int height = 0;
        int bits_per_pixel = 0;
        int cell_width = 8;
        int cell_height = 16;
        bool cursor_visible = false;
        int cursor_row = 1;
        int cursor_column = 1;
        int cursor_first_line = 0;
        int cursor_last_line = 0;

        Size pixels() const;
        // A page drawn in the colours 0-15 of its palette: a 16-colour
        // page or the text page.
        bool sixteen_colours() const;
        bool operator==(const PageShape&) const = default;
    };

    // The display page's shape; false when there is none to show.
    bool read_shape(PageShape& shape);
    // Copies what changed on the page into the snapshot: the page rectangles
    // to draw again. Everything when full is set, or set by it (a palette or
    // shape change); false when the page has changed shape since read_shape.
    bool take_changes(const PageShape& shape, bool& full, std::vector<ExclusiveRect>& changed);
    void handle_full_screen_request(Size page);
    bool ensure_video_mode(const Placement& placement, bool sixteen_colours);
    bool open(const VideoModeRequest& request, const Placement& placement);
    // Whether the surface is at least the size the placement asks for.
    bool surface_fits(const SurfacePixels& surface) const;
    // Draws the changed page rectangles; the surface rectangles to present.
    std::vector<ExclusiveRect> draw(const SurfacePixels& surface, const PageShape& shape,
                                    bool numbers_on_surface, bool full,
                                    const std::vector<ExclusiveRect>& changed);
    // The surface rectangles that page rectangles cover, the empty ones left out.
    std::vector<ExclusiveRect> surface_rects(const std::vector<ExclusiveRect>& page_rects) const;
    // The page's colour numbers straight onto an 8-bit surface.
    std::vector<ExclusiveRect> draw_numbers(const IndexedFrame& frame, const uint8_t* numbers,
                                            bool full, const std::vector<ExclusiveRect>& changed);
    // Onto a 32-bit frame: the surface, or the conversion buffer.
    std::vector<ExclusiveRect> draw_pixels(const Frame& frame, const PageShape& shape,
                                           const uint8_t* numbers, bool full,
                                           const std::vector<ExclusiveRect>& changed);
    // The whole page in 32-bit pixels in picture_, the overlay over it.
    void draw_picture(const PageShape& shape, const uint8_t* numbers);
    // The page's colour numbers with the overlay's entries over them, in
    // overlaid_.
    const uint8_t* overlaid_numbers(const uint8_t* numbers);
    // Text pages: draws the cells that need it into text_picture_; false when
    // none did.
    bool draw_text(const PageShape& shape, bool full);
    void draw_cell(const PageShape& shape, int row, int column, bool hidden, bool with_cursor);
    // Stores the drawn rectangles of the conversion buffer into the surface
    // in its own layout.
    void finish_frame(const SurfacePixels& surface, const std::vector<ExclusiveRect>& rects);
    uint8_t colour_index(uint32_t colour);
    // Gives an 8-bit surface the colours its pixels stand for, when they
    // changed.
    void set_surface_colours(bool numbers_on_surface);
    int32_t finish();

    Console& console_;
    Window& window_;
    Size desktop_;
    WindowChoice choice_;
    const Overlay* overlay_ = nullptr;

    Size page_size_;
    Placement placement_;
    std::optional<PictureScaler> scaler_;
    bool have_surface_ = false;
    bool force_mode_set_ = false;
    bool frame_valid_ = false;
    uint32_t frame_counter_ = 0;
    SurfaceDepth depth_ = SurfaceDepth::kTrueColour;
    // Depths that failed on this display while another one opened.
    std::set<SurfaceDepth> refused_depths_;
    int failed_attempts_ = 0;
    std::optional<std::string> failure_;
    bool use_conversion_buffer_ = false;
    std::vector<uint32_t> conversion_buffer_;
    // The page's palette with the border's entry and the overlay's colours
    // above its 16 colours: what the colour numbers of a 16-colour page with
    // the overlay over it stand for.
    Palette own_entries_palette_{};
    // An 8-bit surface: the colours it was last given.
    std::optional<std::array<uint32_t, 256>> surface_colours_;
    // An 8-bit surface under a page of another kind: the index of each
    // colour drawn so far.
    std::unordered_map<uint32_t, uint8_t> colour_indexes_;

    // The page as the last refresh drew it: pixel bytes (or text cells) and
    // the palette.
    std::vector<uint8_t> snapshot_;
    PageShape snapshot_shape_;
    bool have_snapshot_ = false;
    uint64_t snapshot_writes_ = 0;  // the screen's write count at the snapshot
    Palette snapshot_palette_{};
    // The page in 32-bit pixels, page-sized: 32-bit pages and pages under an
    // overlay are drawn here first, then scaled.
    std::vector<uint32_t> picture_;
    // Page-sized colour numbers: the text page's cells drawn, a 16-colour
    // page with the overlay over it, and the overlay alone for other pages.
    std::vector<uint8_t> text_picture_;
    std::vector<uint8_t> overlaid_;
    // Text pages: the cells the window shows, and where the cursor was drawn.
    std::vector<uint8_t> drawn_cells_;
    int drawn_cursor_row_ = 0;
    int drawn_cursor_column_ = 0;
    bool drawn_blink_phase_ = false;
};
