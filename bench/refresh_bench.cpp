// The display refresh against SDL's own path to the same window, in pairs
// that tools/bench_ratios.py prints as ratios:
//
//   Compare/fight-frame-x<factor>/ours      a fight frame (the round clock and
//                                           both bars changed): our refresh
//                                           and SDL_UpdateRects of what changed
//   Compare/fight-frame-x<factor>/baseline  the same frame through SDL: blit of
//                                           the 8-bit page to 32 bits,
//                                           SDL_SoftStretch to the window size
//                                           and SDL_UpdateRect of the window
//   Compare/crt-fight-frame-x3/ours         the fight frame at factor 3 in the
//                                           CRT look (32 bits, scanlines and
//                                           the mask) ...
//   Compare/crt-fight-frame-x3/baseline     ... and in the sharp one (8 bits)
//   Compare/whole-page-x1/ours              every pixel changed, factor 1, into
//                                           an 8-bit surface in memory (the
//                                           game's: one byte a pixel)
//   Compare/whole-page-x1-memset/baseline   memset of as many output bytes
//   Floor/whole-page-x1/copy-only           the page copied onto such a
//                                           surface, nothing compared
//   Compare/whole-page-32bit-x1/ours        the same into a 32-bit surface
//   Compare/whole-page-32bit-x1-memset/baseline   memset of its output bytes
//
// Both sides of a fight frame draw into the same SDL window (the dummy video
// driver, unless SDL_VIDEODRIVER says otherwise), so the present costs the
// same on both. The other entries are figures on their own: SDL's update of
// the whole window at 32 and at 8 bits, a refresh that finds the page
// unchanged, and each conversion path.
//
//   tools/bench_ratios.py build/bench/bench/boxing_bench

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/steady_clock.h"
#include "host/headless.h"
#include "platform/sdl12/sdl_window.h"
#include "present/pixel_convert.h"
#include "present/refresh.h"
#include "screen/font.h"

namespace {

// The window drawn as the program draws it: SDL's software path.
void start_sdl_video() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    SDL_Init(SDL_INIT_VIDEO);
}

// A window in memory whose present costs nothing: the drawing alone. It
// gives 8-bit surfaces unless told not to.
class MemoryWindow : public Window {
  public:
    explicit MemoryWindow(bool gives_8_bits = true) : gives_8_bits_(gives_8_bits) {}
    bool set_video_mode(const VideoModeRequest& request) override {
        bool eight_bits = request.depth == SurfaceDepth::kIndexed;
        if (eight_bits && !gives_8_bits_) {
            return false;
        }
        width_ = request.width;
        height_ = request.height;
        bytes_per_pixel_ = eight_bits ? 1 : 4;
        pixels_.assign(static_cast<size_t>(width_) * height_ * bytes_per_pixel_, 0);
        return true;
    }
    std::string error() const override { return {}; }
    SurfacePixels lock_surface() override {
        SurfacePixels view;
        view.pixels = pixels_.data();
        view.width = width_;
        view.height = height_;
        view.pitch = width_ * bytes_per_pixel_;
        view.bytes_per_pixel = bytes_per_pixel_;
        return view;
    }
    void unlock_surface() override {}
    void present(const std::vector<ExclusiveRect>&) override {
        benchmark::DoNotOptimize(pixels_.data());
    }
    void set_colours(const uint32_t*, int) override {}
    void show_cursor(bool) override {}

  private:
    bool gives_8_bits_;
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    int bytes_per_pixel_ = 4;
};

// A busy page: every pixel set, all 16 colours in use.
void draw_busy_picture(ScreenPage& page, int seed) {
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            page.put(x, y, static_cast<uint32_t>((x / 8 + y / 16 + x * y + seed) & 15));
        }
    }
}

void fill(ScreenPage& page, int left, int top, int width, int height, uint32_t colour) {
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            page.put(x, y, colour);
        }
    }
}

// One moment of the fight screen: the health and stamina bars of both
// boxers, the round clock's seconds, the ring below.
void draw_fight_frame(ScreenPage& page, int frame) {
    int change = frame & 1;
    fill(page, 10, 10, 180 + change, 8, 2);   // the player's health
    fill(page, 10, 26, 90 - change, 8, 4);    // the player's stamina
    fill(page, 410, 10, 140 - change, 8, 3);  // the opponent's health
    fill(page, 410, 26, 75 + change, 8, 4);   // the opponent's stamina
    const uint8_t* digit = glyph_rows(16, static_cast<uint8_t>('0' + frame % 10));
    for (int line = 0; line < 16; ++line) {
        for (int bit = 0; bit < 8; ++bit) {
            page.put(336 + bit, 32 + line, (digit[line] & (0x80 >> bit)) ? 15u : 0u);
        }
    }
}

struct ModeTwelveConsole {
    SteadyClock clock;
    HeadlessDialogs dialogs;
    Console console{clock, dialogs};
    ModeTwelveConsole() {
        console.screen.set_screen_mode(12, 0, 0, 0, 1);
        draw_busy_picture(page(), 0);
        fill(page(), 0, 0, 640, 64, 0);  // the panel above the ring
    }
    // Drawn on as the program thread draws: under the page lock.
    ScreenPage& page() {
        auto guard = console.screen.lock();
        return *console.screen.display();
    }
};

void FightFrameOurs(benchmark::State& state, int factor, Look look) {
    start_sdl_video();
    {
        ModeTwelveConsole machine;
        SdlWindow window;
        // No desktop size: the factor asked for, whatever the dummy desktop.
        DisplayRefresh refresh(machine.console, window, {}, {factor, false, look});
        refresh.refresh();
        if (refresh.window_width() != 640 * factor) {
            state.SkipWithError("no window of that size");
        }
        int frame = 0;
        for (auto _ : state) {
            draw_fight_frame(machine.page(), ++frame);
            refresh.refresh();
        }
    }
    SDL_Quit();
}

void FightFrameBaseline(benchmark::State& state, int factor) {
    start_sdl_video();
    ModeTwelveConsole machine;
    SDL_Surface* screen = SDL_SetVideoMode(640 * factor, 480 * factor, 32, SDL_RESIZABLE);
    SDL_Surface* indexed = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 8, 0, 0, 0, 0);
    SDL_Surface* unscaled = nullptr;
    if (screen != nullptr && factor > 1) {
        const SDL_PixelFormat& format = *screen->format;
        unscaled = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, format.Rmask, format.Gmask,
                                        format.Bmask, format.Amask);
    }
    if (screen == nullptr || indexed == nullptr || (factor > 1 && unscaled == nullptr)) {
        state.SkipWithError(SDL_GetError());
    } else {
        SDL_Color colours[16];
        for (int index = 0; index < 16; ++index) {
            uint32_t entry = machine.page().palette[index];
            colours[index] = {static_cast<Uint8>(entry >> 16), static_cast<Uint8>(entry >> 8),
                              static_cast<Uint8>(entry), 0};
        }
        SDL_SetColors(indexed, colours, 0, 16);
        int frame = 0;
        for (auto _ : state) {
            // An SDL program draws into its 8-bit surface directly; the page
            // stands in for that drawing.
            draw_fight_frame(machine.page(), ++frame);
            for (int y = 0; y < 480; ++y) {
                std::memcpy(static_cast<uint8_t*>(indexed->pixels) + y * indexed->pitch,
                            &machine.page().pixel(0, y), 640);
            }
            if (factor == 1) {
                SDL_BlitSurface(indexed, nullptr, screen, nullptr);
            } else {
                SDL_BlitSurface(indexed, nullptr, unscaled, nullptr);
                if (SDL_SoftStretch(unscaled, nullptr, screen, nullptr) != 0) {
                    state.SkipWithError(SDL_GetError());
                    break;
                }
            }
            SDL_UpdateRect(screen, 0, 0, 0, 0);
        }
    }
    if (unscaled != nullptr) {
        SDL_FreeSurface(unscaled);
    }
    if (indexed != nullptr) {
        SDL_FreeSurface(indexed);
    }
    SDL_Quit();
}

// What SDL costs to show the whole window once: the texture upload and the
// present that follow every changed frame, ours (a few rectangles uploaded,
// the present coming at the next event pump) as well as SDL's.
void WholeWindowUpdate(benchmark::State& state, int factor, int bits) {
    start_sdl_video();
    SDL_Surface* screen = SDL_SetVideoMode(640 * factor, 480 * factor, bits, SDL_RESIZABLE);
    if (screen == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        for (auto _ : state) {
            SDL_UpdateRect(screen, 0, 0, 0, 0);
        }
    }
    SDL_Quit();
}

void WholePageOurs(benchmark::State& state, int bytes_per_pixel) {
    ModeTwelveConsole machine;
    MemoryWindow window(bytes_per_pixel == 1);
    DisplayRefresh refresh(machine.console, window, {}, {1, false});
    // Past the refusals of an 8-bit surface, when the window gives none.
    for (int pass = 0; pass < kModeSetAttempts; ++pass) {
        refresh.refresh();
    }
    // Two pictures that differ in every pixel, in turn: swapped in, so that
    // only the refresh is timed.
    draw_busy_picture(machine.page(), 1);
    std::vector<uint8_t> other = machine.page().pixels;
    draw_busy_picture(machine.page(), 0);
    for (auto _ : state) {
        machine.page().pixels.swap(other);
        refresh.refresh();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * bytes_per_pixel);
}

// The least a whole-page refresh at factor 1 could do: the page copied onto
// an 8-bit surface of its size, with no comparison and no copy kept. The copy
// is plain vector loads and stores: a 300 KB memcpy takes the string-copy
// instruction on some machines, and a memcpy per row meets the page and the
// surface at the same offsets within their 4 KB pages; both are slower than
// the copy the refresh could make.
void WholePageCopy(benchmark::State& state) {
    ModeTwelveConsole machine;
    draw_busy_picture(machine.page(), 1);
    std::vector<uint8_t> other = machine.page().pixels;
    draw_busy_picture(machine.page(), 0);
    std::vector<uint8_t> surface(other.size());
    constexpr size_t kChunk = 64;  // inlined as four 16-byte moves
    for (auto _ : state) {
        machine.page().pixels.swap(other);
        const uint8_t* page = machine.page().pixels.data();
        for (size_t at = 0; at < surface.size(); at += kChunk) {
            std::memcpy(surface.data() + at, page + at, kChunk);
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(surface.size()));
}

void WholePageMemset(benchmark::State& state, int bytes_per_pixel) {
    std::vector<uint8_t> output(size_t{640} * 480 * static_cast<size_t>(bytes_per_pixel));
    int frame = 0;
    for (auto _ : state) {
        std::memset(output.data(), ++frame, output.size());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(output.size()));
}

void RefreshUnchangedPage(benchmark::State& state) {
    ModeTwelveConsole machine;
    MemoryWindow window;
    DisplayRefresh refresh(machine.console, window, {}, {1, false});
    refresh.refresh();
    for (auto _ : state) {
        refresh.refresh();
    }
}

void ConvertRow(benchmark::State& state, ConversionPath path) {
    ModeTwelveConsole machine;
    PixelConverter converter(machine.page().palette, true, path);
    std::vector<uint32_t> row(640);
    for (auto _ : state) {
        converter.convert(&machine.page().pixel(0, 100), row.data(), 640);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * 640);
}

void register_benchmarks() {
    for (int factor : {1, 2, 3}) {
        std::string name = "Compare/fight-frame-x" + std::to_string(factor);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), FightFrameOurs, factor,
                                     Look::kSharp);
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), FightFrameBaseline, factor);
    }
    // The CRT look against the sharp one, both ours, at the factor where the
    // mask starts.
    benchmark::RegisterBenchmark("Compare/crt-fight-frame-x3/ours", FightFrameOurs, 3, Look::kCrt);
    benchmark::RegisterBenchmark("Compare/crt-fight-frame-x3/baseline", FightFrameOurs, 3,
                                 Look::kSharp);
    for (int bits : {32, 8}) {
        for (int factor : {1, 2, 3}) {
            std::string name =
                "SdlWholeWindowUpdate/" + std::to_string(bits) + "bit-x" + std::to_string(factor);
            benchmark::RegisterBenchmark(name.c_str(), WholeWindowUpdate, factor, bits);
        }
    }
    benchmark::RegisterBenchmark("Compare/whole-page-x1/ours", WholePageOurs, 1);
    benchmark::RegisterBenchmark("Compare/whole-page-x1-memset/baseline", WholePageMemset, 1);
    benchmark::RegisterBenchmark("Floor/whole-page-x1/copy-only", WholePageCopy);
    benchmark::RegisterBenchmark("Compare/whole-page-32bit-x1/ours", WholePageOurs, 4);
    benchmark::RegisterBenchmark("Compare/whole-page-32bit-x1-memset/baseline", WholePageMemset, 4);
    benchmark::RegisterBenchmark("RefreshUnchangedPage", RefreshUnchangedPage);
    const char* names[] = {"one-by-one", "pairs", "shuffles", "wide"};
    for (ConversionPath path : available_conversion_paths()) {
        benchmark::RegisterBenchmark(
            (std::string("ConvertRow/") + names[static_cast<int>(path)]).c_str(), ConvertRow, path);
    }
}

// Registered before benchmark_main's main runs.
const bool registered = (register_benchmarks(), true);

}  // namespace
