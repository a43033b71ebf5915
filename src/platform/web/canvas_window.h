#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "present/window.h"

// The program's window in the browser: the page's canvas, its backing store
// the surface's size in device pixels. The refresh draws into a surface in
// memory (8-bit colour numbers, or 32-bit pixels in the canvas's byte order);
// present turns the rectangles it names into RGBA and puts those alone on
// the canvas. Main thread only.
class CanvasWindow : public Window {
  public:
    bool set_video_mode(const VideoModeRequest& request) override;
    std::string error() const override { return {}; }
    SurfacePixels lock_surface() override;
    void unlock_surface() override {}
    void present(const std::vector<ExclusiveRect>& rects) override;
    void set_colours(const uint32_t* colours, int count) override;
    void show_cursor(bool shown) override;
    // The browser's full screen, for the whole page.
    bool toggle_own_full_screen() override;

    // The surface's pixels as the canvas shows them, RGBA, row after row:
    // what a screenshot of the canvas reads.
    const std::vector<uint8_t>& shown_pixels() const { return rgba_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    // Fills rect of rgba_ from the surface.
    void convert(const ExclusiveRect& rect);

    int width_ = 0;
    int height_ = 0;
    int bytes_per_pixel_ = 4;
    std::vector<uint8_t> surface_;
    std::vector<uint8_t> rgba_;
    // The colours of an 8-bit surface, as RGBA bytes in memory order.
    std::array<uint32_t, 256> colours_{};
    bool colours_changed_ = false;
};
