// Circles, ellipses, arcs and points on a page: draw_circle and plot_point.
#include "screen/circles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "screen/geometry.h"
#include "screen/lines.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// A circle walks at most this many samples. Up to it (radii up to about 1.33
// million pixels) every sample of the quarter is walked; beyond it only the
// samples that can land in the view are: a few thousand for a round circle,
// and never more than this budget for a flat ellipse.
constexpr double kMaxSamples = 1 << 21;

// Pixels a sample may lie from the true outline: the centre's rounding, the
// sample's truncation and the rotating vector's drift, with room to spare.
constexpr double kOutlineSlack = 4.0;

// The angles an arc covers. A tag passes when it lies in [start, end], or
// for a wrapped arc when it lies outside (start, end).
struct ArcRange {
    double start = 0.0;
    double end = kTwoPi;
    bool wrapped = false;

    bool passes(double tag) const {
        return wrapped ? (tag <= start || tag >= end) : (start <= tag && tag <= end);
    }
    bool full() const { return !wrapped && start <= 0.0 && end >= kTwoPi; }
};

// The angle tags of the four mirror pixels of one sample.
struct Tags {
    double a1 = 0.0, a2 = kPi, a3 = kPi, a4 = kTwoPi;

    static Tags at(double angle) { return {angle, kPi - angle, kPi + angle, kTwoPi - angle}; }
    void turn(double step) {
        a1 += step;
        a3 += step;
        a2 -= step;
        a4 -= step;
    }
};

struct Offset {
    int64_t x = 0;
    int64_t y = 0;
};

// Writes the four mirror pixels of a sample, each clipped to the view and
// each only when its tag passes the arc test.
class MirrorPlotter {
  public:
    MirrorPlotter(ScreenPage& page, const InclusiveRect& view, int64_t cx, int64_t cy,
                  uint8_t colour, const ArcRange& arc, bool inside_view)
        : pixels_(page.pixels.data()),
          stride_(page.width),
          view_(view),
          cx_(cx),
          cy_(cy),
          colour_(colour),
          arc_(arc),
          full_(arc.full()),
          unclipped_(inside_view && full_) {}

    void plot(Offset p, const Tags& tags) const {
        if (unclipped_) {
            uint8_t* below = pixels_ + (cy_ + p.y) * stride_ + cx_;
            uint8_t* above = pixels_ + (cy_ - p.y) * stride_ + cx_;
            below[p.x] = colour_;
            below[-p.x] = colour_;
            above[-p.x] = colour_;
            above[p.x] = colour_;
            return;
        }
        put(cx_ + p.x, cy_ + p.y, tags.a1);
        put(cx_ - p.x, cy_ + p.y, tags.a2);
        put(cx_ - p.x, cy_ - p.y, tags.a3);
        put(cx_ + p.x, cy_ - p.y, tags.a4);
    }

  private:
    void put(int64_t x, int64_t y, double tag) const {
        if (x < view_.left || x > view_.right || y < view_.top || y > view_.bottom) {
            return;
        }
        if (!full_ && !arc_.passes(tag)) {
            return;
        }
        pixels_[y * stride_ + x] = colour_;
    }

    uint8_t* pixels_;
    int64_t stride_;
    InclusiveRect view_;
    int64_t cx_, cy_;
    uint8_t colour_;
    ArcRange arc_;
    bool full_;
    bool unclipped_;
};

// Gathers the mirror pixels a walk would write, relative to the centre,
// each only when its tag passes the arc test, instead of writing them.
class OutlineCollector {
  public:
    OutlineCollector(const ArcRange& arc, std::vector<Point>& pixels)
        : arc_(arc), full_(arc.full()), pixels_(pixels) {}

    void plot(Offset p, const Tags& tags) {
        add(p.x, p.y, tags.a1);
        add(-p.x, p.y, tags.a2);
        add(-p.x, -p.y, tags.a3);
        add(p.x, -p.y, tags.a4);
    }

  private:
    void add(int64_t x, int64_t y, double tag) {
        if (full_ || arc_.passes(tag)) {
            pixels_.push_back({static_cast<int>(x), static_cast<int>(y)});
        }
    }

    ArcRange arc_;
    bool full_;
    std::vector<Point>& pixels_;
};

// A double that is a whole number (or far out) as an int64, clamped so that
// sums of a centre and an offset stay defined. NaN becomes 0.
int64_t clamped_int64(double v) {
    constexpr double kLimit = 0x1p60;
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

// The quarter's walk: a unit vector turned by -step between samples, samples
// thinned so that the outline is one pixel thin. Walks samples first..last.
class QuarterWalk {
  public:
    QuarterWalk(double rx, double ry, double step, bool far)
        : rx_(rx),
          ry_(ry),
          sin_step_(std::sin(step)),
          cos_step_(std::cos(step)),
          step_(step),
          far_(far) {}

    // Walks `count` samples after sample number `first` (a whole number,
    // kept as a double because far circles number their samples beyond any
    // integer type), handing each sample it keeps to plotter.plot(offset,
    // tags).
    template <typename Plotter>
    void walk(Plotter& plotter, double first, int64_t count) const {
        double c = 1.0;
        double s = 0.0;
        Tags tags;
        if (first > 0) {
            double angle = first * step_;
            c = std::cos(angle);
            s = -std::sin(angle);
            tags = Tags::at(angle);
        }
        Offset pending = sample(c, s);
        plotter.plot(pending, tags);
        Offset last_plotted = pending;
        for (int64_t k = 1; k <= count; ++k) {
            double turned_c = c * cos_step_ + s * sin_step_;
            double turned_s = s * cos_step_ - c * sin_step_;
            c = turned_c;
            s = turned_s;
            tags.turn(step_);
            Offset next = sample(c, s);
            bool adjacent =
                std::abs(next.x - last_plotted.x) <= 1 && std::abs(next.y - last_plotted.y) <= 1;
            if (!adjacent) {
                plotter.plot(pending, tags);
                last_plotted = pending;
            }
            pending = next;
        }
        plotter.plot(pending, tags);
    }

  private:
    Offset sample(double c, double s) const {
        if (!far_) {
            // Radii below the step bound keep these well within int64.
            return {static_cast<int64_t>(c * rx_ + 0.5), static_cast<int64_t>(s * ry_ - 0.5)};
        }
        return {clamped_int64(std::trunc(c * rx_ + 0.5)), clamped_int64(std::trunc(s * ry_ - 0.5))};
    }

    double rx_, ry_;
    double sin_step_, cos_step_, step_;
    bool far_;
};

// Angles in [0, pi/2] at which a mirror's coordinate, centre + sign x
// radius x f(angle) with f = cos or sin, lies within [low, high].
struct AngleRange {
    double low = 0.0;
    double high = kPi / 2;
    bool empty() const { return !(low <= high); }
};

AngleRange angles_within(double centre, double radius, int sign, double low, double high,
                         bool cosine) {
    if (radius < 1.0) {
        // The coordinate hardly moves: all angles or none.
        return (centre >= low - 1.0 && centre <= high + 1.0) ? AngleRange{} : AngleRange{1.0, 0.0};
    }
    double f_low = (sign > 0 ? low - centre : centre - high) / radius;
    double f_high = (sign > 0 ? high - centre : centre - low) / radius;
    f_low = std::max(f_low, 0.0);
    f_high = std::min(f_high, 1.0);
    if (!(f_low <= f_high)) {
        return {1.0, 0.0};
    }
    if (cosine) {
        return {std::acos(f_high), std::acos(f_low)};
    }
    return {std::asin(f_low), std::asin(f_high)};
}

struct SampleRange {
    double first;   // sample number, a whole number
    int64_t count;  // samples after the first
};

// For a circle too large to walk whole: the runs of samples whose mirror
// pixels can fall inside the view, merged, in order, within the sample
// budget.
std::vector<SampleRange> samples_near_view(const InclusiveRect& view, double x, double y, double rx,
                                           double ry, double steps, double step) {
    const double margin = kOutlineSlack;
    const double left = view.left - margin, right = view.right + margin;
    const double top = view.top - margin, bottom = view.bottom + margin;
    // Mirror pixels: (x + sx * rx * cos a, y - sy * ry * sin a).
    const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    struct Run {
        double first, last;
    };
    std::vector<Run> runs;
    for (const auto& sign : signs) {
        AngleRange along_x = angles_within(x, rx, sign[0], left, right, true);
        AngleRange along_y = angles_within(y, ry, -sign[1], top, bottom, false);
        AngleRange both{std::max(along_x.low, along_y.low), std::min(along_x.high, along_y.high)};
        if (both.empty()) {
            continue;
        }
        double first = std::max(std::floor(both.low / step) - 2.0, 0.0);
        double last = std::min(std::ceil(both.high / step) + 2.0, steps);
        if (first <= last) {
            runs.push_back({first, last});
        }
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.first < b.first; });
    std::vector<SampleRange> ranges;
    double budget = kMaxSamples;
    double walked_to = -1.0;
    for (Run run : runs) {
        run.first = std::max(run.first, walked_to + 1.0);
        double count = std::min(run.last - run.first, budget - 1.0);
        if (count < 0.0) {
            continue;
        }
        ranges.push_back({run.first, static_cast<int64_t>(count)});
        budget -= count + 1.0;
        walked_to = run.first + count;
        if (budget < 1.0) {
            break;
        }
    }
    return ranges;
}

// Whether any pixel of the outline can lie inside the view: not when the
// view lies wholly inside the circle or wholly away from it.
bool outline_may_touch(const InclusiveRect& view, double x, double y, double rx, double ry) {
    double near_x = x - std::clamp(x, double(view.left), double(view.right));
    double near_y = y - std::clamp(y, double(view.top), double(view.bottom));
    double far_x = std::max(std::fabs(x - view.left), std::fabs(x - view.right));
    double far_y = std::max(std::fabs(y - view.top), std::fabs(y - view.bottom));
    double outer = std::max(rx, ry) + kOutlineSlack;
    double inner = std::min(rx, ry) - kOutlineSlack;
    if (far_x < 1e150 && far_y < 1e150 && outer < 1e150) {
        // Squares are exact enough here and cheaper than hypot.
        return near_x * near_x + near_y * near_y <= outer * outer &&
               (inner <= 0 || far_x * far_x + far_y * far_y >= inner * inner);
    }
    return std::hypot(near_x, near_y) <= outer && std::hypot(far_x, far_y) >= inner;
}

// Circles up to this many samples a quarter (radii up to about 1300 pixels)
// keep their outlines in a cache; larger ones are walked every time.
constexpr double kLargestCachedSteps = 2048;

// Walks a circle's outline into `outline`, row by row and each pixel once.
void walk_outline(CircleOutline& outline, double r, double rx, double ry, double steps, double step,
                  const ArcRange& arc) {
    outline.radius = r;
    outline.rx = rx;
    outline.ry = ry;
    outline.start = arc.start;
    outline.end = arc.end;
    outline.wrapped = arc.wrapped;
    outline.pixels.clear();
    outline.offsets.clear();
    outline.stride = 0;
    OutlineCollector collector(arc, outline.pixels);
    QuarterWalk(rx, ry, step, false).walk(collector, 0.0, static_cast<int64_t>(steps));
    std::vector<Point>& pixels = outline.pixels;
    auto row_by_row = [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    std::sort(pixels.begin(), pixels.end(), row_by_row);
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    outline.reach = {};
    if (!pixels.empty()) {
        outline.reach = {pixels.front().x, pixels.front().y, pixels.front().x, pixels.back().y};
        for (Point p : pixels) {
            outline.reach.left = std::min(outline.reach.left, p.x);
            outline.reach.right = std::max(outline.reach.right, p.x);
        }
    }
}

// Writes a walked outline around the centre pixel: straight from its byte
// offsets when all of it lies inside the view, else pixel by pixel, clipped.
void draw_outline(ScreenPage& page, const InclusiveRect& view, int64_t cx, int64_t cy,
                  CircleOutline& outline, uint8_t colour) {
    if (outline.pixels.empty()) {
        return;
    }
    const InclusiveRect& reach = outline.reach;
    const bool inside_view = view.left <= cx + reach.left && cx + reach.right <= view.right &&
                             view.top <= cy + reach.top && cy + reach.bottom <= view.bottom;
    if (!inside_view) {
        for (Point p : outline.pixels) {
            int64_t x = cx + p.x;
            int64_t y = cy + p.y;
            if (view.left <= x && x <= view.right && view.top <= y && y <= view.bottom) {
                page.pixels[static_cast<size_t>(y) * page.width + static_cast<size_t>(x)] = colour;
            }
        }
        return;
    }
    if (outline.stride != page.width) {
        outline.offsets.clear();
        for (Point p : outline.pixels) {
            outline.offsets.push_back(p.y * page.width + p.x);
        }
        outline.stride = page.width;
    }
    // Four stores a round: the loop's own work is spread over them.
    uint8_t* centre = page.pixels.data() + cy * page.width + cx;
    const int32_t* offset = outline.offsets.data();
    const int32_t* const end = offset + outline.offsets.size();
    for (; end - offset >= 4; offset += 4) {
        centre[offset[0]] = colour;
        centre[offset[1]] = colour;
        centre[offset[2]] = colour;
        centre[offset[3]] = colour;
    }
    for (; offset != end; ++offset) {
        centre[*offset] = colour;
    }
}

// A radius line from the centre pixel to the outline at `angle`.
void draw_radius_line(ScreenPage& page, double cx, double cy, double rx, double ry, double angle,
                      uint32_t colour) {
    double dx = std::trunc(std::cos(angle) * rx + 0.5);
    double dy = std::trunc(std::sin(angle) * ry - 0.5);
    draw_far_segment(page, cx, cy, cx + (std::isnan(dx) ? 0.0 : dx),
                     cy - (std::isnan(dy) ? 0.0 : dy), colour, 0xFFFF);
}

// Graphics-cursor point as a page pixel, or false when it lies outside the
// page (or, with a view or window set, outside the view).
bool point_pixel(const ScreenPage& page, Point& pixel) {
    double x = page.graphics_x;
    double y = page.graphics_y;
    if (page.coordinate_mode == 2) {
        x = x * page.scale_x + page.scale_offset_x;
        y = y * page.scale_y + page.scale_offset_y;
    }
    x = round_half_even(x);
    y = round_half_even(y);
    // Page pixels must lie on the page; with a view or window set, in the view.
    InclusiveRect bounds = drawable_rect(page);
    if (page.coordinate_mode == 0) {
        if (!bounds.empty()) {
            bounds = {0, 0, page.width - 1, page.height - 1};
        }
    } else {
        x += page.view_offset_x;
        y += page.view_offset_y;
    }
    // Comparing as doubles keeps NaN and far points out before any conversion.
    if (!(x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom)) {
        return false;
    }
    pixel = {static_cast<int>(x), static_cast<int>(y)};
    return true;
}

void set_point(Screen& screen, float x, float y, int32_t colour, uint32_t passed,
               bool default_background) {
    auto guard = screen.lock();
    ScreenPage* active = page_to_draw_on(screen);
    if (active == nullptr) {
        return;
    }
    ScreenPage& page = *active;
    if (passed & kPointRelative) {
        page.graphics_x += x;
        page.graphics_y += y;
    } else {
        page.graphics_x = x;
        page.graphics_y = y;
    }
    uint32_t value = (passed & kPointColour) ? static_cast<uint32_t>(colour)
                     : default_background    ? page.background
                                             : page.foreground;
    page.draw_colour = value;
    Point pixel;
    if (point_pixel(page, pixel)) {
        page.put(pixel.x, pixel.y, value);
    }
}

void draw_circle_with(Screen& screen, CircleCache* cache, double x, double y, double radius,
                      int32_t colour, double start, double end, double aspect, uint32_t passed) {
    auto guard = screen.lock();
    ScreenPage* active = page_to_draw_on(screen);
    if (active == nullptr) {
        return;
    }
    ScreenPage& page = *active;
    ArcRange arc;
    arc.start = (passed & kCircleStart) ? start : 0.0;
    arc.end = (passed & kCircleEnd) ? end : kTwoPi;
    // A negative angle also asks for a radius line to that angle.
    bool start_line = arc.start < 0;
    bool end_line = arc.end < 0;
    arc.start = std::fabs(arc.start);
    arc.end = std::fabs(arc.end);
    // NaN is no angle either.
    if (!(arc.start <= kTwoPi) || !(arc.end <= kTwoPi)) {
        screen.errors().raise(kIllegalFunctionCall);
        return;
    }
    if (arc.start > arc.end) {
        std::swap(arc.start, arc.end);
        std::swap(start_line, end_line);
        arc.wrapped = true;
    }
    if (passed & kCircleRelative) {
        x += page.graphics_x;
        y += page.graphics_y;
    }
    page.graphics_x = static_cast<float>(x);
    page.graphics_y = static_cast<float>(y);

    double r = std::fabs((x + radius) - x);
    double rx = r;
    double ry = r;
    if (passed & kCircleAspect) {
        if (aspect >= 0) {
            if (aspect < 1) {
                ry = aspect * ry;
            } else if (aspect > 1) {
                rx = rx / aspect;
            }
        } else if (aspect > -1) {
            ry = (aspect + 1) * ry;
        }
    } else {
        double default_aspect = double(page.height) / page.width * 4 / 3;
        if (default_aspect < 1) {
            ry = default_aspect * ry;
        } else if (default_aspect > 1) {
            rx = rx / default_aspect;
        }
    }
    if (page.view_x1 > x + rx + 0.5 || page.view_y1 > y + ry + 0.5 || x - rx - 0.5 > page.view_x2 ||
        y - ry - 0.5 > page.view_y2) {
        return;
    }
    uint32_t draw_colour =
        (passed & kCircleColour) ? static_cast<uint32_t>(colour) : page.foreground;
    page.draw_colour = draw_colour;
    // A NaN centre or radius gets past the tests above; it has no pixels.
    if (std::isnan(x) || std::isnan(y) || std::isnan(r)) {
        return;
    }
    InclusiveRect view = drawable_rect(page);
    if (view.empty()) {
        return;
    }
    double cx = round_half_away(x);
    double cy = round_half_away(y);
    double steps = circle_steps_per_quarter(r);
    double step = kPi / 2 / steps;
    if (start_line) {
        draw_radius_line(page, cx, cy, rx, ry, arc.start, draw_colour);
    }
    if (!outline_may_touch(view, x, y, rx, ry)) {
        // nothing of the outline to draw
    } else if (cache != nullptr && steps <= kLargestCachedSteps) {
        CircleOutline* outline = cache->find(r, rx, ry, arc.start, arc.end, arc.wrapped);
        if (outline == nullptr) {
            outline = &cache->make_room();
            walk_outline(*outline, r, rx, ry, steps, step, arc);
        }
        draw_outline(page, view, clamped_int64(cx), clamped_int64(cy), *outline,
                     static_cast<uint8_t>(draw_colour & page.colour_mask));
    } else {
        uint8_t value = static_cast<uint8_t>(draw_colour & page.colour_mask);
        bool far = steps > kMaxSamples;
        // Within the step bound the centre and radius are small enough for ints.
        bool inside_view = false;
        if (!far) {
            int x_reach = static_cast<int>(rx) + 2;
            int y_reach = static_cast<int>(ry) + 2;
            int centre_x = static_cast<int>(cx);
            int centre_y = static_cast<int>(cy);
            inside_view = view.contains(centre_x - x_reach, centre_y - y_reach) &&
                          view.contains(centre_x + x_reach, centre_y + y_reach);
        }
        MirrorPlotter plotter(page, view, clamped_int64(cx), clamped_int64(cy), value, arc,
                              inside_view);
        QuarterWalk quarter(rx, ry, step, far);
        if (!far) {
            quarter.walk(plotter, 0.0, static_cast<int64_t>(steps));
        } else {
            for (SampleRange range : samples_near_view(view, x, y, rx, ry, steps, step)) {
                quarter.walk(plotter, range.first, range.count);
            }
        }
    }
    if (end_line) {
        draw_radius_line(page, cx, cy, rx, ry, arc.end, draw_colour);
    }
}

}  // namespace

CircleOutline* CircleCache::find(double radius, double rx, double ry, double start, double end,
                                 bool wrapped) {
    for (CircleOutline& outline : outlines_) {
        if (outline.radius == radius && outline.rx == rx && outline.ry == ry &&
            outline.start == start && outline.end == end && outline.wrapped == wrapped) {
            return &outline;
        }
    }
    return nullptr;
}

CircleOutline& CircleCache::make_room() {
    CircleOutline& room = outlines_[next_];
    next_ = (next_ + 1) % kOutlines;
    return room;
}

void draw_circle(Screen& screen, double x, double y, double radius, int32_t colour, double start,
                 double end, double aspect, uint32_t passed) {
    draw_circle_with(screen, nullptr, x, y, radius, colour, start, end, aspect, passed);
}

void draw_circle(Screen& screen, CircleCache& cache, double x, double y, double radius,
                 int32_t colour, double start, double end, double aspect, uint32_t passed) {
    draw_circle_with(screen, &cache, x, y, radius, colour, start, end, aspect, passed);
}

double circle_steps_per_quarter(double radius) {
    return std::trunc(kTwoPi * radius / 4 + 0.5);
}

void plot_point(Screen& screen, float x, float y, int32_t colour, uint32_t passed) {
    set_point(screen, x, y, colour, passed, false);
}

void reset_point(Screen& screen, float x, float y, int32_t colour, uint32_t passed) {
    set_point(screen, x, y, colour, passed, true);
}
