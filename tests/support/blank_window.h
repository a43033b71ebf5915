#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "present/window.h"

// A window that only gives the refresh a surface of the depth it asks for;
// what the surface shows is the refresh tests' business.
class BlankWindow : public Window {
  public:
    bool set_video_mode(const VideoModeRequest& request) override {
        bytes_per_pixel_ = request.depth == SurfaceDepth::kIndexed ? 1 : 4;
        width_ = request.width;
        height_ = request.height;
        bytes_.assign(static_cast<size_t>(width_ * height_ * bytes_per_pixel_), 0);
        return true;
    }
    std::string error() const override { return ""; }
    SurfacePixels lock_surface() override {
        return {bytes_.data(), width_, height_, width_ * bytes_per_pixel_, bytes_per_pixel_};
    }
    void unlock_surface() override {}
    void present(const std::vector<ExclusiveRect>&) override {}
    void set_colours(const uint32_t*, int) override {}
    void show_cursor(bool) override {}

  private:
    std::vector<uint8_t> bytes_;
    int width_ = 0;
    int height_ = 0;
    int bytes_per_pixel_ = 4;
};
