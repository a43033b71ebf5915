#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/page.h"
#include "host/display_layout.h"
#include "host/display_settings.h"
#include "host/picture_scaler.h"
#include "host/window.h"

// Something drawn over the page after it (the dialog box), in page pixels.
class Overlay {
  public:
    virtual ~Overlay() = default;
    virtual void draw(const Frame& frame) const = 0;
};

// A mode that cannot be set is tried on this many refreshes before the
// refresh falls back to the other surface depths.
inline constexpr int kModeSetAttempts = 3;

// The display refresh: copies what changed on the display page into the
// window, scaled to the window's size, and follows the page's size, the
// player's resizes and Alt+Enter with the window's size and full-screen
// state. Host thread only.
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
        bool operator==(const PageShape&) const = default;
    };

    // The display page's shape; false when there is none to show.
    bool read_shape(PageShape& shape);
    // Copies what changed on the page into the snapshot: the page rectangles
    // to draw again. Everything when full is set, or set by it (a palette or
    // shape change); false when the page has changed shape since read_shape.
    bool take_changes(const PageShape& shape, bool& full, std::vector<PixelRect>& changed);
    void handle_full_screen_request(Size page);
    bool ensure_video_mode(const Placement& placement);
    bool open(const VideoModeRequest& request, const Placement& placement);
    Frame begin_frame(const SurfacePixels& surface);
    // Draws the changed page rectangles; the surface rectangles to present.
    std::vector<PixelRect> draw(const Frame& frame, const PageShape& shape, bool full,
                                const std::vector<PixelRect>& changed);
    // Text pages: draws the cells that need it into the picture; false when
    // none did.
    bool draw_text(const Frame& picture, const PageShape& shape, bool full);
    void draw_cell(const Frame& picture, const PageShape& shape, int row, int column, bool hidden,
                   bool with_cursor) const;
    // Stores the drawn rectangles of the conversion buffer into the surface
    // in its own layout.
    void finish_frame(const SurfacePixels& surface, const std::vector<PixelRect>& rects);
    uint8_t colour_index(uint32_t colour);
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
    int failed_attempts_ = 0;
    std::optional<std::string> failure_;
    bool use_conversion_buffer_ = false;
    std::vector<uint32_t> conversion_buffer_;
    // An 8-bit surface: whether it has the snapshot's colours, and the index
    // of each colour drawn so far.
    bool colours_set_ = false;
    std::unordered_map<uint32_t, uint8_t> colour_indexes_;

    // The page as the last refresh drew it: pixel bytes (or text cells) and
    // the palette.
    std::vector<uint8_t> snapshot_;
    PageShape snapshot_shape_;
    bool have_snapshot_ = false;
    Palette snapshot_palette_{};
    // The page in 32-bit pixels, page-sized: text pages, 32-bit pages and
    // pages under an overlay are drawn here first, then scaled.
    std::vector<uint32_t> picture_;
    // Text pages: the cells the window shows, and where the cursor was drawn.
    std::vector<uint8_t> drawn_cells_;
    int drawn_cursor_row_ = 0;
    int drawn_cursor_column_ = 0;
    bool drawn_blink_phase_ = false;
};
