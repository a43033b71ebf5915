#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "screen/geometry.h"

// Bits of `passed` for draw_circle and plot_point.
enum CirclePassed : uint32_t {
    kCircleRelative = 1,
    kCircleColour = 2,
    kCircleStart = 4,
    kCircleEnd = 8,
    kCircleAspect = 16,
};
enum PointPassed : uint32_t { kPointRelative = 1, kPointColour = 2 };

// One circle's outline as its walk writes it: the pixels relative to the
// centre pixel, for one radius, aspect and arc.
struct CircleOutline {
    // What the outline was walked for: the radius in pixels, the two radii
    // after the aspect, and the arc (0 to 2 pi, not wrapped, for a whole
    // circle).
    double radius = -1.0, rx = 0.0, ry = 0.0, start = 0.0, end = 0.0;
    bool wrapped = false;
    std::vector<Point> pixels;     // row by row, each pixel once
    InclusiveRect reach;           // the smallest rectangle around `pixels`
    int stride = 0;                // the page width `offsets` were made for
    std::vector<int32_t> offsets;  // `pixels` as byte offsets on such a page
};

// The outlines of the circles drawn lately, so that a circle drawn again
// (anywhere) is one store per pixel instead of a walk. Holds a few; a new
// outline takes the place of the oldest.
class CircleCache {
  public:
    static constexpr size_t kOutlines = 8;

    // The outline walked for these values, or null.
    CircleOutline* find(double radius, double rx, double ry, double start, double end,
                        bool wrapped);
    // The outline to walk a new circle into, the oldest one's place.
    CircleOutline& make_room();

  private:
    std::array<CircleOutline, kOutlines> outlines_;
    size_t next_ = 0;
};

// draw_circle: an outline, ellipse or arc on the active page. With a cache,
// the outlines of circles drawn before are taken from it.
void draw_circle(Screen& screen, double x, double y, double radius, int32_t colour, double start,
                 double end, double aspect, uint32_t passed);
void draw_circle(Screen& screen, CircleCache& cache, double x, double y, double radius,
                 int32_t colour, double start, double end, double aspect, uint32_t passed);
// Samples per quarter circle of a radius in pixels: 2 pi r / 4, rounded.
double circle_steps_per_quarter(double radius);

void plot_point(Screen& screen, float x, float y, int32_t colour, uint32_t passed);
void reset_point(Screen& screen, float x, float y, int32_t colour, uint32_t passed);
