#pragma once

#include <cstdint>

#include "console/screen.h"

// Bits of `passed` for draw_circle and plot_point.
enum CirclePassed : uint32_t {
    kCircleRelative = 1,
    kCircleColour = 2,
    kCircleStart = 4,
    kCircleEnd = 8,
    kCircleAspect = 16,
};
enum PointPassed : uint32_t { kPointRelative = 1, kPointColour = 2 };

void draw_circle(Screen& screen, double x, double y, double radius, int32_t colour, double start,
                 double end, double aspect, uint32_t passed);
// Samples per quarter circle of a radius in pixels: 2 pi r / 4, rounded.
double circle_steps_per_quarter(double radius);

void plot_point(Screen& screen, float x, float y, int32_t colour, uint32_t passed);
void reset_point(Screen& screen, float x, float y, int32_t colour, uint32_t passed);
