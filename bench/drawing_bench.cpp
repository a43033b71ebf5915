// Our lines, boxes and circles against what an SDL 1.2 program would use
// otherwise: SDL_gfx's primitives and SDL_FillRect on an 8-bit 640x480
// surface. Each pair draws the same shape; compare the pairs' times.
#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <benchmark/benchmark.h>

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

// Colour 4 (red), 14 (yellow) as SDL_gfx's 0xRRGGBBAA.
constexpr uint32_t kRed = 0xAA0000FF;
constexpr uint32_t kYellow = 0xFFFF55FF;

void BM_OurCircle(benchmark::State& state) {
    OurPage page;
    double radius = double(state.range(0));
    for (auto _ : state) {
        draw_circle(page.screen, 320, 240, radius, 4, 0, 0, 0, kCircleColour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OurCircle)->Arg(5)->Arg(50)->Arg(100);

void BM_SdlGfxCircle(benchmark::State& state) {
    SdlSurface sdl;
    Sint16 radius = Sint16(state.range(0));
    for (auto _ : state) {
        circleColor(sdl.surface, 320, 240, radius, kRed);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SdlGfxCircle)->Arg(5)->Arg(50)->Arg(100);

struct LineCase {
    int x1, y1, x2, y2;
};
// 0: the opponent's mouth; 1: the page's diagonal; 2: a shallow line; 3: a
// steep line; 4: a line clipped at both ends.
constexpr LineCase kLines[] = {
    {300, 230, 340, 230}, {0, 0, 639, 479},      {10, 100, 630, 300},
    {200, 5, 260, 470},   {-100, -50, 800, 600},
};

void BM_OurLine(benchmark::State& state) {
    OurPage page;
    LineCase line = kLines[state.range(0)];
    for (auto _ : state) {
        draw_line(page.screen, float(line.x1), float(line.y1), float(line.x2), float(line.y2), 14,
                  kBoxNone, 0, kLineFirstPoint | kLineColour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OurLine)->DenseRange(0, 4);

void BM_SdlGfxLine(benchmark::State& state) {
    SdlSurface sdl;
    LineCase line = kLines[state.range(0)];
    for (auto _ : state) {
        lineColor(sdl.surface, Sint16(line.x1), Sint16(line.y1), Sint16(line.x2), Sint16(line.y2),
                  kYellow);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SdlGfxLine)->DenseRange(0, 4);

// 0: the player's arm, reaching past the bottom edge; 1: a full health bar.
constexpr LineCase kBoxes[] = {{385, 400, 415, 480}, {11, 11, 111, 19}};

void BM_OurFilledBox(benchmark::State& state) {
    OurPage page;
    LineCase box = kBoxes[state.range(0)];
    for (auto _ : state) {
        draw_line(page.screen, float(box.x1), float(box.y1), float(box.x2), float(box.y2), 14,
                  kBoxFilled, 0, kLineFirstPoint | kLineColour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OurFilledBox)->DenseRange(0, 1);

void BM_SdlFillRect(benchmark::State& state) {
    SdlSurface sdl;
    LineCase box = kBoxes[state.range(0)];
    SDL_Rect rect{Sint16(box.x1), Sint16(box.y1), Uint16(box.x2 - box.x1 + 1),
                  Uint16(box.y2 - box.y1 + 1)};
    for (auto _ : state) {
        SDL_Rect clipped = rect;  // SDL_FillRect clips the rectangle it is given
        SDL_FillRect(sdl.surface, &clipped, 14);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SdlFillRect)->DenseRange(0, 1);

// The bar frame: a box outline against SDL_gfx's rectangle.
void BM_OurBoxOutline(benchmark::State& state) {
    OurPage page;
    for (auto _ : state) {
        draw_line(page.screen, 10, 10, 112, 20, 2, kBoxOutline, 0, kLineFirstPoint | kLineColour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OurBoxOutline);

void BM_SdlGfxRectangle(benchmark::State& state) {
    SdlSurface sdl;
    for (auto _ : state) {
        rectangleColor(sdl.surface, 10, 10, 112, 20, 0x00AA00FF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SdlGfxRectangle);

}  // namespace
