#pragma once

#include <SDL.h>

#include "host/window.h"

// The program's window on SDL 1.2: one software surface, 32 bits per pixel,
// made and resized by SDL_SetVideoMode on the host thread.
class SdlWindow : public Window {
  public:
    bool set_video_mode(int width, int height, bool full_screen) override;
    SurfacePixels lock_surface() override;
    void unlock_surface() override;
    void present() override;
    void show_cursor(bool shown) override;

    SDL_Surface* surface() const { return surface_; }

  private:
    SDL_Surface* surface_ = nullptr;
};
