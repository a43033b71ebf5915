// Our lines, boxes and circles against what an SDL 1.2 program would use
// otherwise: SDL_gfx's primitives and SDL_FillRect on an 8-bit 640x480
// surface, and for the fills also a bare memset per row. Each comparison is
// a pair named Compare/<case>/ours and Compare/<case>/baseline (the memset
// baselines Compare/<case>-memset/baseline) that draw the same shape;
// tools/bench_ratios.py prints their ratios.
#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "screen/circles.h"
#include "screen/lines.h"

namespace {

// Our console in mode 12, as the game draws on it.
struct OurPage {
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen screen{errors, flags};
    OurPage() { screen.set_screen_mode(12, 0, 0, 0, 1); }
};

// An 8-bit software surface with the 16 colours of the page.
struct SdlSurface {
    SDL_Surface* surface = nullptr;
    SdlSurface() {
        surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 8, 0, 0, 0, 0);
        SDL_Color colours[16];
        for (int i = 0; i < 16; ++i) {
            uint32_t rgb = kDefaultColours[i];
            colours[i] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 0};
        }
        SDL_SetColors(surface, colours, 0, 16);
    }
    ~SdlSurface() { SDL_FreeSurface(surface); }
};

// Colour 2 (green), 4 (red), 14 (yellow) as SDL_gfx's 0xRRGGBBAA.
constexpr uint32_t kGreen = 0x00AA00FF;
constexpr uint32_t kRed = 0xAA0000FF;
constexpr uint32_t kYellow = 0xFFFF55FF;

constexpr uint32_t kFirstPointAndColour = kLineFirstPoint | kLineColour;

struct Ends {
    int x1, y1, x2, y2;
};

void our_line(benchmark::State& state, Ends line) {
    OurPage page;
    for (auto _ : state) {
        draw_line(page.screen, float(line.x1), float(line.y1), float(line.x2), float(line.y2), 14,
                  kBoxNone, 0, kFirstPointAndColour);
        benchmark::ClobberMemory();
    }
}

void sdl_gfx_line(benchmark::State& state, Ends line) {
    SdlSurface sdl;
    for (auto _ : state) {
        lineColor(sdl.surface, Sint16(line.x1), Sint16(line.y1), Sint16(line.x2), Sint16(line.y2),
                  kYellow);
        benchmark::ClobberMemory();
    }
}

// The opponent's mouth, the page's diagonal, a shallow and a steep line, and
// a line clipped at both ends.
constexpr Ends kMouth{300, 230, 340, 230};
constexpr Ends kDiagonal{0, 0, 639, 479};
constexpr Ends kShallow{10, 100, 630, 300};
constexpr Ends kSteep{200, 5, 260, 470};
constexpr Ends kClipped{-100, -50, 800, 600};

BENCHMARK_CAPTURE(our_line, mouth, kMouth)->Name("Compare/mouth-line/ours");
BENCHMARK_CAPTURE(sdl_gfx_line, mouth, kMouth)->Name("Compare/mouth-line/baseline");
BENCHMARK_CAPTURE(our_line, diagonal, kDiagonal)->Name("Compare/page-diagonal/ours");
BENCHMARK_CAPTURE(sdl_gfx_line, diagonal, kDiagonal)->Name("Compare/page-diagonal/baseline");
BENCHMARK_CAPTURE(our_line, shallow, kShallow)->Name("Compare/shallow-line/ours");
BENCHMARK_CAPTURE(sdl_gfx_line, shallow, kShallow)->Name("Compare/shallow-line/baseline");
BENCHMARK_CAPTURE(our_line, steep, kSteep)->Name("Compare/steep-line/ours");
BENCHMARK_CAPTURE(sdl_gfx_line, steep, kSteep)->Name("Compare/steep-line/baseline");
BENCHMARK_CAPTURE(our_line, clipped, kClipped)->Name("Compare/clipped-line/ours");
BENCHMARK_CAPTURE(sdl_gfx_line, clipped, kClipped)->Name("Compare/clipped-line/baseline");

// The bar frame: a box outline against SDL_gfx's rectangle.
constexpr Ends kBarFrame{10, 10, 112, 20};

void our_box_outline(benchmark::State& state, Ends box) {
    OurPage page;
    for (auto _ : state) {
        draw_line(page.screen, float(box.x1), float(box.y1), float(box.x2), float(box.y2), 2,
                  kBoxOutline, 0, kFirstPointAndColour);
        benchmark::ClobberMemory();
    }
}

void sdl_gfx_rectangle(benchmark::State& state, Ends box) {
    SdlSurface sdl;
    for (auto _ : state) {
        rectangleColor(sdl.surface, Sint16(box.x1), Sint16(box.y1), Sint16(box.x2), Sint16(box.y2),
                       kGreen);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(our_box_outline, bar, kBarFrame)->Name("Compare/bar-outline/ours");
BENCHMARK_CAPTURE(sdl_gfx_rectangle, bar, kBarFrame)->Name("Compare/bar-outline/baseline");

// The player's arm, reaching one row past the bottom edge, and a full
// health bar of 100 points.
constexpr Ends kArm{385, 400, 415, 480};
constexpr Ends kHealthBar{11, 11, 111, 19};

void our_filled_box(benchmark::State& state, Ends box) {
    OurPage page;
    for (auto _ : state) {
        draw_line(page.screen, float(box.x1), float(box.y1), float(box.x2), float(box.y2), 14,
                  kBoxFilled, 0, kFirstPointAndColour);
        benchmark::ClobberMemory();
    }
}

void sdl_fill_rect(benchmark::State& state, Ends box) {
    SdlSurface sdl;
    SDL_Rect rect{Sint16(box.x1), Sint16(box.y1), Uint16(box.x2 - box.x1 + 1),
                  Uint16(box.y2 - box.y1 + 1)};
    for (auto _ : state) {
        SDL_Rect clipped = rect;  // SDL_FillRect clips the rectangle it is given
        SDL_FillRect(sdl.surface, &clipped, 14);
        benchmark::ClobberMemory();
    }
}

// The rows of the box within the page, each one library memset.
void memset_rows(benchmark::State& state, Ends box) {
    std::vector<uint8_t> pixels(640 * 480);
    int bottom = std::min(box.y2, 479);
    size_t row_bytes = size_t(box.x2 - box.x1 + 1);
    benchmark::DoNotOptimize(row_bytes);  // a size the compiler cannot see
    for (auto _ : state) {
        for (int y = box.y1; y <= bottom; ++y) {
            std::memset(pixels.data() + y * 640 + box.x1, 14, row_bytes);
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(our_filled_box, arm, kArm)->Name("Compare/arm-box/ours");
BENCHMARK_CAPTURE(sdl_fill_rect, arm, kArm)->Name("Compare/arm-box/baseline");
BENCHMARK_CAPTURE(memset_rows, arm, kArm)->Name("Compare/arm-box-memset/baseline");
BENCHMARK_CAPTURE(our_filled_box, health, kHealthBar)->Name("Compare/health-bar/ours");
BENCHMARK_CAPTURE(sdl_fill_rect, health, kHealthBar)->Name("Compare/health-bar/baseline");
BENCHMARK_CAPTURE(memset_rows, health, kHealthBar)->Name("Compare/health-bar-memset/baseline");

// Circles as the game draws them, again and again: ours from the outline
// cache.
void our_circle(benchmark::State& state, double radius) {
    OurPage page;
    CircleCache cache;
    for (auto _ : state) {
        draw_circle(page.screen, cache, 320, 240, radius, 4, 0, 0, 0, kCircleColour);
        benchmark::ClobberMemory();
    }
}

void sdl_gfx_circle(benchmark::State& state, double radius) {
    SdlSurface sdl;
    for (auto _ : state) {
        circleColor(sdl.surface, 320, 240, Sint16(radius), kRed);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(our_circle, eye, 5.0)->Name("Compare/circle-5/ours");
BENCHMARK_CAPTURE(sdl_gfx_circle, eye, 5.0)->Name("Compare/circle-5/baseline");
BENCHMARK_CAPTURE(our_circle, glove, 50.0)->Name("Compare/circle-50/ours");
BENCHMARK_CAPTURE(sdl_gfx_circle, glove, 50.0)->Name("Compare/circle-50/baseline");
BENCHMARK_CAPTURE(our_circle, head, 100.0)->Name("Compare/circle-100/ours");
BENCHMARK_CAPTURE(sdl_gfx_circle, head, 100.0)->Name("Compare/circle-100/baseline");

// The walk that a circle takes without the cache, for the cache's gain.
void BM_CircleWalk(benchmark::State& state) {
    OurPage page;
    for (auto _ : state) {
        draw_circle(page.screen, 320, 240, double(state.range(0)), 4, 0, 0, 0, kCircleColour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CircleWalk)->Arg(5)->Arg(50)->Arg(100);

}  // namespace
