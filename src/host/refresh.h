#pragma once

#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/page.h"
#include "host/window.h"

// A full-screen mode SDL listed at start-up.
struct VideoMode {
    uint16_t width = 0;
    uint16_t height = 0;
};

// The listed modes that fit a needed size best, as indexes into the mode
// list; -1 when none fits.
struct ModeChoice {
    int closest = -1;
    int closest_four_by_three = -1;
};

// Among the modes at least 640 wide that hold the needed size, the one with
// the least spare width + height (the later one on a tie), and the same among
// the 4:3 modes.
ModeChoice choose_modes(const std::vector<VideoMode>& modes, int needed_width, int needed_height);

// full_screen_state after one Alt+Enter: 0 window, 1 the closest mode, 2 the
// closest 4:3 mode (only when it is another mode than the closest).
int next_full_screen_state(int state, const ModeChoice& choice);

// Where the page goes on the surface and how big the surface is.
struct Placement {
    int target_width = 0;
    int target_height = 0;
    int offset_x = 0;
    int offset_y = 0;
    int scale_x = 1;
    int scale_y = 1;
};

// A window is the page's size; full screen is the chosen mode with the page
// (doubled when it is at most 512x384) in its middle.
Placement place_page(int page_width, int page_height, int full_screen_state,
                     const ModeChoice& choice, const std::vector<VideoMode>& modes);

// 32-bit pixels in the Palette's layout (0x..RRGGBB), stride pixels per row.
struct Frame {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    uint32_t* row(int y) const { return pixels + static_cast<size_t>(y) * stride; }
    void fill(uint32_t colour) const;
};

// Something drawn over the page after it (the dialog box).
class Overlay {
  public:
    virtual ~Overlay() = default;
    virtual void draw(const Frame& frame) const = 0;
};

// The display refresh: copies the display page into the window when it has
// changed since the last refresh, and follows the page's size and Alt+Enter
// with the window's size and full-screen state. Host thread only.
class DisplayRefresh {
  public:
    DisplayRefresh(Console& console, Window& window, std::vector<VideoMode> mode_list);

    // One refresh; returns auto_display as it was before an end-of-refresh
    // reset of -1 to 0.
    int32_t refresh();

    // The overlay drawn over the page, or none. Changing it repaints in full
    // at the next refresh.
    void set_overlay(const Overlay* overlay);
    // The next refresh repaints the whole window.
    void invalidate() { frame_valid_ = false; }

    int window_width() const { return window_width_; }
    int window_height() const { return window_height_; }
    int full_screen_state() const { return full_screen_state_; }
    bool frame_valid() const { return frame_valid_; }
    uint32_t frame_counter() const { return frame_counter_; }
    const Placement& placement() const { return placement_; }
    bool uses_conversion_buffer() const { return use_conversion_buffer_; }

  private:
    enum class PageKind { kIndexed, kTrueColour, kText };

    // What the refresh reads of the display page, copied under the page lock.
    struct PageCopy {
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
    };

    // Copies the display page into the snapshot; false when there is no page
    // or an indexed page is unchanged since the last presented frame.
    bool take_page(PageCopy& copy);
    void handle_full_screen_request(const ModeChoice& choice);
    bool ensure_video_mode(const Placement& placement);
    Frame begin_frame(SurfacePixels& surface);
    void finish_frame(const SurfacePixels& surface);
    void draw_indexed(const Frame& frame, const PageCopy& copy) const;
    void draw_true_colour(const Frame& frame, const PageCopy& copy) const;
    // Draws the text cells that need it; false when none did.
    bool draw_text(const Frame& frame, const PageCopy& copy);
    void draw_cell(const Frame& frame, const PageCopy& copy, int row, int column, bool hidden,
                   bool with_cursor) const;
    int32_t finish();

    Console& console_;
    Window& window_;
    std::vector<VideoMode> mode_list_;
    const Overlay* overlay_ = nullptr;

    int window_width_ = 0;
    int window_height_ = 0;
    int full_screen_state_ = 0;
    bool force_mode_set_ = false;
    bool frame_valid_ = false;
    uint32_t frame_counter_ = 0;
    Placement placement_;
    bool use_conversion_buffer_ = false;
    std::vector<uint32_t> conversion_buffer_;

    // The page as the last refresh drew it: pixel bytes (or text cells) and
    // the palette.
    std::vector<uint8_t> snapshot_;
    int snapshot_width_ = 0;
    int snapshot_height_ = 0;
    int snapshot_kind_ = -1;
    Palette snapshot_palette_{};
    // Text pages: the cells the window shows, and where the cursor was drawn.
    std::vector<uint8_t> drawn_cells_;
    int drawn_cursor_row_ = 0;
    int drawn_cursor_column_ = 0;
    bool drawn_blink_phase_ = false;
};
