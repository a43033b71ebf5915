/*
 * Wraps the SDL 1.2 video surface. Callers set a mode, lock the surface to get a view of its
 * pixels, unlock it, then present.
 */
#include "host/sdl_window.h"

bool SdlWindow::set_video_mode(int width, int height, bool full_screen) {
    surface_ = SDL_SetVideoMode(width, height, 32, full_screen ? SDL_FULLSCREEN : 0);
    return surface_ != nullptr;
}

SurfacePixels SdlWindow::lock_surface() {
    SurfacePixels view;
    // After a refused mode the caller gets a default view, with no surface behind it.
    if (surface_ == nullptr) {
        return view;
    }
    if (SDL_MUSTLOCK(surface_)) {
        SDL_LockSurface(surface_);
    }
    const SDL_PixelFormat& format = *surface_->format;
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
    if (surface_ != nullptr && SDL_MUSTLOCK(surface_)) {
        SDL_UnlockSurface(surface_);
    }
}

void SdlWindow::present() {
    if (surface_ != nullptr) {
        // Four zeros make SDL update the whole surface, which must not be locked at that point.
        SDL_UpdateRect(surface_, 0, 0, 0, 0);
    }
}

void SdlWindow::show_cursor(bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}
