#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "present/display_layout.h"
#include "present/window.h"

// The window a video's frames are drawn in: a 32-bit surface in memory of
// the video's size, in the Palette's layout whatever depth the refresh asks
// for (as a display may give another depth than asked), so that the frame
// is the picture as the window shows it.
class VideoWindow : public Window {
  public:
    explicit VideoWindow(Size size);

    bool set_video_mode(const VideoModeRequest& request) override;
    std::string error() const override { return error_; }
    SurfacePixels lock_surface() override;
    void unlock_surface() override {}
    void present(const std::vector<ExclusiveRect>& rects) override;
    void set_colours(const uint32_t*, int) override {}
    void show_cursor(bool) override {}

    const uint32_t* pixels() const { return pixels_.data(); }
    Size size() const { return size_; }
    // Whether anything was presented since the last call.
    bool take_presented();

  private:
    Size size_;
    std::vector<uint32_t> pixels_;
    bool presented_ = false;
    std::string error_;
};
