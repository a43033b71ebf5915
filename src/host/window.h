#pragma once

#include <cstdint>

// The pixels of the window surface as the refresh sees them: a block of
// width x height pixels, pitch bytes per row, in the colour layout the masks
// give.
struct SurfacePixels {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes per row
    int bytes_per_pixel = 4;
    uint32_t red_mask = 0xFF0000;
    uint32_t green_mask = 0x00FF00;
    uint32_t blue_mask = 0x0000FF;

    // The layout of the Palette's 0xFFRRGGBB entries, which the refresh can
    // then store without converting.
    bool has_palette_layout() const {
        return bytes_per_pixel == 4 && red_mask == 0xFF0000 && green_mask == 0x00FF00 &&
               blue_mask == 0x0000FF;
    }
};

// The window the refresh draws into. The program has one on SDL (SdlWindow);
// the refresh tests use one in memory that counts what happens to it.
class Window {
  public:
    virtual ~Window() = default;
    // Makes the surface width x height, 32 bits, full screen or not; false
    // when it cannot be made (the old surface, if any, is gone then).
    virtual bool set_video_mode(int width, int height, bool full_screen) = 0;
    // The surface for drawing, between lock_surface and unlock_surface.
    virtual SurfacePixels lock_surface() = 0;
    virtual void unlock_surface() = 0;
    // Shows the whole surface (SDL_UpdateRect(surface, 0, 0, 0, 0)).
    virtual void present() = 0;
    virtual void show_cursor(bool shown) = 0;
};
