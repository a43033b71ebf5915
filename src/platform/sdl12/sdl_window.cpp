// The window on SDL 1.2: its video modes, surface, colours and pointer.
#include "platform/sdl12/sdl_window.h"

#include <algorithm>

bool SdlWindow::set_video_mode(const VideoModeRequest& request) {
    Uint32 flags = 0;
    if (request.full_screen) {
        flags |= SDL_FULLSCREEN;
    }
    if (request.resizable) {
        flags |= SDL_RESIZABLE;
    }
    if (request.depth == SurfaceDepth::kAnyFormat) {
        flags |= SDL_ANYFORMAT;
    }
    // With SDL_ANYFORMAT the 32 is only a wish and SDL may give the display's own depth, so
    // lock_surface reports the format of the surface it got.
    int bits = request.depth == SurfaceDepth::kIndexed ? 8 : 32;
    // SDL owns this surface, so it is never freed here, and a pointer kept from before a mode
    // change must not be used. After a failure it is null, and the drawing methods then do
    // nothing.
    surface_ = SDL_SetVideoMode(request.width, request.height, bits, flags);
    if (surface_ == nullptr) {
        error_ = SDL_GetError();
        return false;
    }
    error_.clear();
    return true;
}

SurfacePixels SdlWindow::lock_surface() {
    SurfacePixels view;
    if (surface_ == nullptr) {
        return view;
    }
    if (SDL_MUSTLOCK(surface_)) {
        SDL_LockSurface(surface_);
    }
    const SDL_PixelFormat& format = *surface_->format;
    // Read only after the lock, since pixels may not be valid before it.
    view.pixels = static_cast<uint8_t*>(surface_->pixels);
    view.width = surface_->w;
    view.height = surface_->h;
    view.pitch = surface_->pitch;
    view.bytes_per_pixel = format.BytesPerPixel;
    view.red_mask = format.Rmask;
    view.green_mask = format.Gmask;
    view.blue_mask = format.Bmask;
    return view;
}

void SdlWindow::unlock_surface() {
    // The same test as in lock_surface, so each lock is matched by one unlock.
    if (surface_ != nullptr && SDL_MUSTLOCK(surface_)) {
        SDL_UnlockSurface(surface_);
    }
}

void SdlWindow::present(const std::vector<ExclusiveRect>& rects) {
    if (surface_ == nullptr || rects.empty()) {
        return;
    }
    std::vector<SDL_Rect> updates;
    updates.reserve(rects.size());
    // The rectangles must lie inside the surface, as neither this loop nor SDL_UpdateRects clips
    // them, and the surface must be unlocked by now.
    for (const ExclusiveRect& rect : rects) {
        updates.push_back({static_cast<Sint16>(rect.x), static_cast<Sint16>(rect.y),
                           static_cast<Uint16>(rect.width), static_cast<Uint16>(rect.height)});
    }
    SDL_UpdateRects(surface_, static_cast<int>(updates.size()), updates.data());
}

void SdlWindow::set_colours(const uint32_t* colours, int count) {
    if (surface_ == nullptr) {
        return;
    }
    std::vector<SDL_Color> palette(static_cast<size_t>(std::max(count, 0)));
    for (size_t index = 0; index < palette.size(); ++index) {
        // The colour is 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
        uint32_t colour = colours[index];
        palette[index] = {static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                          static_cast<Uint8>(colour), 0};
    }
    SDL_SetColors(surface_, palette.data(), 0, count);
}

void SdlWindow::show_cursor(bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

Size desktop_size() {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info == nullptr || info->current_w <= 0 || info->current_h <= 0) {
        return {};
    }
    return {info->current_w, info->current_h};
}
