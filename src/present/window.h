#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/geometry.h"

// The pixels of the window surface as the refresh sees them: a block of
// width x height pixels, pitch bytes per row, in the colour layout the masks
// give (one byte per pixel: palette indexes).
struct SurfacePixels {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes per row
    int bytes_per_pixel = 4;
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0x00FF00;
    uint32_t blue_mask = 0x0000FF;

    // One byte per pixel: numbers into the surface's colours (set_colours).
    bool is_indexed() const { return bytes_per_pixel == 1; }
    // The layout of the Palette's 0xFFRRGGBB entries, which the refresh can
    // then store without converting.
    bool has_palette_layout() const {
        return bytes_per_pixel == 4 && red_mask == 0xFF0000 && green_mask == 0x00FF00 &&
               blue_mask == 0x0000FF;
    }
};

// The surfaces the refresh asks for, from the one it wants to the last it
// falls back to.
enum class SurfaceDepth {
    kTrueColour,  // 32 bits in the Palette's layout
    kAnyFormat,   // whatever depth the display has
    kIndexed,     // 8 bits with the page's palette
};

struct VideoModeRequest {
    int width = 0;
    int height = 0;
    bool full_screen = false;
    bool resizable = false;
    SurfaceDepth depth = SurfaceDepth::kTrueColour;

    bool operator==(const VideoModeRequest&) const = default;
};

// The window the refresh draws into. The program has one on SDL (SdlWindow);
// the refresh tests use one in memory that counts what happens to it.
class Window {
  public:
    virtual ~Window() = default;
    // Makes the surface; false when it cannot be made (the old surface, if
    // any, is gone then, and error() says why).
    virtual bool set_video_mode(const VideoModeRequest& request) = 0;
    virtual std::string error() const = 0;
    // The surface for drawing, between lock_surface and unlock_surface.
    virtual SurfacePixels lock_surface() = 0;
    virtual void unlock_surface() = 0;
    // Shows these parts of the surface (SDL_UpdateRects).
    virtual void present(const std::vector<ExclusiveRect>& rects) = 0;
    // The colours of an 8-bit surface, 0x..RRGGBB each (SDL_SetColors).
    virtual void set_colours(const uint32_t* colours, int count) = 0;
    virtual void show_cursor(bool shown) = 0;
    // A window whose platform has a full screen of its own, which no mode of
    // the refresh makes (a browser tab's), goes to it or leaves it and says
    // true; the others say false, and the refresh steps through its own
    // full-screen states.
    virtual bool toggle_own_full_screen() { return false; }
};
