#pragma once

#include <SDL.h>

#include <string>

#include "present/display_layout.h"
#include "present/window.h"

// The program's window on SDL 1.2: one software surface, made and resized by
// SDL_SetVideoMode on the host thread.
class SdlWindow : public Window {
  public:
    bool set_video_mode(const VideoModeRequest& request) override;
    std::string error() const override { return error_; }
    SurfacePixels lock_surface() override;
    void unlock_surface() override;
    void present(const std::vector<ExclusiveRect>& rects) override;
    void set_colours(const uint32_t* colours, int count) override;
    void show_cursor(bool shown) override;

    SDL_Surface* surface() const { return surface_; }

  private:
    SDL_Surface* surface_ = nullptr;
    std::string error_;
};

// The desktop's size as SDL sees it before the first mode set; empty when
// SDL does not say.
Size desktop_size();
