// The window in the browser: the canvas, its size, colours and rows put on it.
#include "platform/web/canvas_window.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

namespace {

// The canvas's bytes are R, G, B, A in memory: as a little-endian word red
// is the lowest byte.
constexpr uint32_t kRedMask = 0x000000FF;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x00FF0000;
constexpr uint32_t kOpaque = 0xFF000000;

// A rectangle of the surface cut to the surface.
ExclusiveRect clipped(const ExclusiveRect& rect, int width, int height) {
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.width, width);
    const int bottom = std::min(rect.y + rect.height, height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

// The canvas's backing store takes the surface's size; where it goes on the
// page and how large it is shown are the page's layout (page.js).
// clang-format off
EM_JS(void, size_canvas, (int width, int height), {
    const canvas = Module.canvas;
    canvas.width = width;
    canvas.height = height;
    Module.canvasContext = canvas.getContext("2d", {alpha: false});
});
// clang-format on

// Copies the rows of one rectangle out of the program's memory onto the
// canvas. The memory is shared with the program thread, which ImageData
// cannot hold: the rows are copied into one of its own.
// clang-format off
EM_JS(void, put_rows,
      (const uint8_t* pixels, int surface_width, int x, int y, int width, int height), {
          const context = Module.canvasContext;
          const image = context.createImageData(width, height);
          const row_bytes = width * 4;
          if (x == 0 && width == surface_width) {
              image.data.set(
                  HEAPU8.subarray(pixels + y * row_bytes, pixels + (y + height) * row_bytes));
          } else {
              for (let row = 0; row < height; row++) {
                  const start = pixels + ((y + row) * surface_width + x) * 4;
                  image.data.set(HEAPU8.subarray(start, start + row_bytes), row * row_bytes);
              }
          }
          context.putImageData(image, x, y);
      });
// clang-format on

// clang-format off
EM_JS(void, show_canvas_cursor, (bool shown),
      { Module.canvas.style.cursor = shown ? "default" : "none"; });
// clang-format on

// The page to full screen or back. The host pass that asks comes an
// animation frame or two after the key, well within the few seconds for
// which the key's press lets a page ask for full screen.
// clang-format off
EM_JS(void, toggle_page_full_screen, (), {
    if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
        document.documentElement.requestFullscreen().catch(() => {});
    }
});
// clang-format on

bool CanvasWindow::set_video_mode(const VideoModeRequest& request) {
    width_ = std::max(request.width, 1);
    height_ = std::max(request.height, 1);
    bytes_per_pixel_ = request.depth == SurfaceDepth::kIndexed ? 1 : 4;
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    surface_.assign(pixels * static_cast<size_t>(bytes_per_pixel_), 0);
    rgba_.assign(pixels * 4, 0);
    size_canvas(width_, height_);
    return true;
}

SurfacePixels CanvasWindow::lock_surface() {
    SurfacePixels view;
    if (surface_.empty()) {
        return view;
    }
    view.pixels = surface_.data();
    view.width = width_;
    view.height = height_;
    view.pitch = width_ * bytes_per_pixel_;
    view.bytes_per_pixel = bytes_per_pixel_;
    view.red_mask = kRedMask;
    view.green_mask = kGreenMask;
    view.blue_mask = kBlueMask;
    return view;
}

void CanvasWindow::convert(const ExclusiveRect& rect) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const size_t first = static_cast<size_t>(y) * static_cast<size_t>(width_) + rect.x;
        auto* out = reinterpret_cast<uint32_t*>(rgba_.data()) + first;
        if (bytes_per_pixel_ == 1) {
            const uint8_t* in = surface_.data() + first;
            for (int x = 0; x < rect.width; ++x) {
                out[x] = colours_[in[x]];
            }
        } else {
            const auto* in = reinterpret_cast<const uint32_t*>(surface_.data()) + first;
            for (int x = 0; x < rect.width; ++x) {
                out[x] = in[x] | kOpaque;
            }
        }
    }
}

void CanvasWindow::present(const std::vector<ExclusiveRect>& rects) {
    if (colours_changed_) {
        // New colours change every pixel already shown, not only these.
        colours_changed_ = false;
        present({{0, 0, width_, height_}});
        return;
    }
    for (const ExclusiveRect& asked : rects) {
        const ExclusiveRect rect = clipped(asked, width_, height_);
        if (rect.empty()) {
            continue;
        }
        convert(rect);
        put_rows(rgba_.data(), width_, rect.x, rect.y, rect.width, rect.height);
    }
}

void CanvasWindow::set_colours(const uint32_t* colours, int count) {
    for (int index = 0; index < std::min(count, 256); ++index) {
        const uint32_t colour = colours[index];
        const uint32_t red = (colour >> 16) & 0xFF;
        const uint32_t green = (colour >> 8) & 0xFF;
        const uint32_t blue = colour & 0xFF;
        const uint32_t rgba = kOpaque | blue << 16 | green << 8 | red;
        colours_changed_ = colours_changed_ || colours_[static_cast<size_t>(index)] != rgba;
        colours_[static_cast<size_t>(index)] = rgba;
    }
}

void CanvasWindow::show_cursor(bool shown) {
    show_canvas_cursor(shown);
}

bool CanvasWindow::toggle_own_full_screen() {
    toggle_page_full_screen();
    return true;
}
