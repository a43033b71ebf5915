// The display refresh of a mode-12 page beside SDL's own conversion of the
// same page (an 8-bit palettized surface blitted to a 32-bit one), and the
// cost of a refresh that finds the page unchanged.
//
//   build/bench/boxing_bench --benchmark_filter=Refresh
//
// The ratio ours / SDL is RefreshChangedPage / SdlBlitOfThePage.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>

#include "console/steady_clock.h"
#include "host/refresh.h"

namespace {

// A window on a 32-bit SDL software surface; presenting costs nothing, so
// that only the conversion is measured on both sides.
class SurfaceWindow : public Window {
  public:
    ~SurfaceWindow() override {
        if (surface_ != nullptr) {
            SDL_FreeSurface(surface_);
        }
    }
    bool set_video_mode(int width, int height, bool) override {
        if (surface_ != nullptr) {
            SDL_FreeSurface(surface_);
        }
        surface_ =
            SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
        return surface_ != nullptr;
    }
    SurfacePixels lock_surface() override {
        SurfacePixels view;
        view.pixels = static_cast<uint8_t*>(surface_->pixels);
        view.width = surface_->w;
        view.height = surface_->h;
        view.pitch = surface_->pitch;
        return view;
    }
    void unlock_surface() override {}
    void present() override {}
    void show_cursor(bool) override {}

  private:
    SDL_Surface* surface_ = nullptr;
};

// A busy game screen: every pixel set, all 16 colours in use.
void draw_test_picture(ScreenPage& page) {
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            page.put(x, y, static_cast<uint32_t>((x / 8 + y / 16 + x * y) & 15));
        }
    }
}

class NoDialogs : public Dialogs {
  public:
    bool ask_yes_no(const std::string&, const std::string&) override { return true; }
    void show_message(const std::string&, const std::string&) override {}
};

struct ModeTwelveConsole {
    SteadyClock clock;
    NoDialogs dialogs;
    Console console{clock, dialogs};
    ModeTwelveConsole() {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        draw_test_picture(*console.screen.display());
    }
    ScreenPage& page() { return *console.screen.display(); }
};

void RefreshChangedPage(benchmark::State& state) {
    SDL_Init(0);
    ModeTwelveConsole machine;
    SurfaceWindow window;
    DisplayRefresh refresh(machine.console, window, {});
    refresh.refresh();
    uint8_t colour = 0;
    for (auto _ : state) {
        // The last pixel changes: the comparison runs over the whole page
        // before it finds the change.
        machine.page().put(639, 479, ++colour);
        refresh.refresh();
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    SDL_Quit();
}
BENCHMARK(RefreshChangedPage);

void SdlBlitOfThePage(benchmark::State& state) {
    SDL_Init(0);
    ModeTwelveConsole machine;
    SDL_Surface* indexed = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 8, 0, 0, 0, 0);
    SDL_Surface* target =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    SDL_Color colours[16];
    for (int index = 0; index < 16; ++index) {
        uint32_t entry = machine.page().palette[index];
        colours[index] = {static_cast<Uint8>(entry >> 16), static_cast<Uint8>(entry >> 8),
                          static_cast<Uint8>(entry), 0};
    }
    SDL_SetColors(indexed, colours, 0, 16);
    for (int y = 0; y < 480; ++y) {
        std::memcpy(static_cast<uint8_t*>(indexed->pixels) + y * indexed->pitch,
                    &machine.page().pixel(0, y), 640);
    }
    for (auto _ : state) {
        SDL_BlitSurface(indexed, nullptr, target, nullptr);
        benchmark::DoNotOptimize(target->pixels);
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    SDL_FreeSurface(target);
    SDL_FreeSurface(indexed);
    SDL_Quit();
}
BENCHMARK(SdlBlitOfThePage);

void RefreshUnchangedPage(benchmark::State& state) {
    SDL_Init(0);
    ModeTwelveConsole machine;
    SurfaceWindow window;
    DisplayRefresh refresh(machine.console, window, {});
    refresh.refresh();
    for (auto _ : state) {
        refresh.refresh();
    }
    SDL_Quit();
}
BENCHMARK(RefreshUnchangedPage);

}  // namespace
