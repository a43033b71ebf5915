// The video's window: a surface in memory.
#include "video/video_window.h"

VideoWindow::VideoWindow(Size size)
    : size_(size), pixels_(static_cast<size_t>(size.width) * size.height, 0) {}

bool VideoWindow::set_video_mode(const VideoModeRequest& request) {
    // The video keeps one size from its first frame to its last.
    if (request.width != size_.width || request.height != size_.height) {
        error_ = "the picture is " + std::to_string(request.width) + "x" +
                 std::to_string(request.height) + ", the video " + std::to_string(size_.width) +
                 "x" + std::to_string(size_.height);
        return false;
    }
    return true;
}

SurfacePixels VideoWindow::lock_surface() {
    SurfacePixels surface;
    surface.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
    surface.width = size_.width;
    surface.height = size_.height;
    surface.pitch = size_.width * 4;
    return surface;
}

void VideoWindow::present(const std::vector<ExclusiveRect>& rects) {
    presented_ = presented_ || !rects.empty();
}

bool VideoWindow::take_presented() {
    const bool presented = presented_;
    presented_ = false;
    return presented;
}
