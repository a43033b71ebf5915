// Segments with ends far beyond every page, pulled back to where ints can
// hold them without bending the line.
#include "screen/geometry.h"

namespace {

bool beyond_limit(double v) {
    return !(std::fabs(v) <= kCoordinateLimit);
}

// Far enough to lie beyond every page, small enough that the product of two
// coordinates stays finite.
constexpr double kFar = 1e150;

// Brings the end (x, y) within kFar of the origin by moving it towards the
// near end (nx, ny) along the segment. Infinite coordinates count as 1e300.
void pull_in(double& x, double& y, double nx, double ny) {
    x = std::clamp(x, -1e300, 1e300);
    y = std::clamp(y, -1e300, 1e300);
    double reach = std::max(std::fabs(x), std::fabs(y));
    if (reach <= kFar) {
        return;
    }
    double keep = kFar / 2 / reach;  // the near end lies within kFar / 2
    x = nx + (x - nx) * keep;
    y = ny + (y - ny) * keep;
}

double finite_far(double v) {
    return std::clamp(v, -kFar, kFar);
}

bool within_half_far(double x, double y) {
    return std::fabs(x) <= kFar / 2 && std::fabs(y) <= kFar / 2;
}

// x1 * y2 - y1 * x2 with one rounding, so that a line through two far points
// still finds its exact place near the page.
double cross(double x1, double y1, double x2, double y2) {
    double w = y1 * x2;
    double e = std::fma(-y1, x2, w);
    double f = std::fma(x1, y2, -w);
    return f + e;
}

}  // namespace

bool limit_far_segment(double& x1, double& y1, double& x2, double& y2) {
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) {
        return false;
    }
    if (!beyond_limit(x1) && !beyond_limit(y1) && !beyond_limit(x2) && !beyond_limit(y2)) {
        return true;
    }
    if (within_half_far(x1, y1)) {
        pull_in(x2, y2, x1, y1);
    } else if (within_half_far(x2, y2)) {
        pull_in(x1, y1, x2, y2);
    }
    x1 = finite_far(x1);
    y1 = finite_far(y1);
    x2 = finite_far(x2);
    y2 = finite_far(y2);
    // Liang-Barsky picks the edges where the segment enters and leaves the
    // square; the points there come from the line's equation
    // x * dy - y * dx = c, which keeps its precision when both ends are far.
    double dx = x2 - x1;
    double dy = y2 - y1;
    double c = cross(x1, y1, x2, y2);
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 + kCoordinateLimit, kCoordinateLimit - x1, y1 + kCoordinateLimit,
                         kCoordinateLimit - y1};
    const double edge_value[4] = {-kCoordinateLimit, kCoordinateLimit, -kCoordinateLimit,
                                  kCoordinateLimit};
    double t0 = 0.0;
    double t1 = 1.0;
    int enter_edge = -1;
    int leave_edge = -1;
    for (int edge = 0; edge < 4; ++edge) {
        if (p[edge] == 0.0) {
            if (q[edge] < 0.0) {
                return false;
            }
            continue;
        }
        double t = q[edge] / p[edge];
        if (p[edge] < 0.0 && t > t0) {
            t0 = t;
            enter_edge = edge;
        } else if (p[edge] > 0.0 && t < t1) {
            t1 = t;
            leave_edge = edge;
        }
    }
    if (t0 > t1) {
        return false;
    }
    auto point_on_edge = [&](int edge, double& x, double& y) {
        if (edge < 2) {
            x = edge_value[edge];
            y = (x * dy - c) / dx;
        } else {
            y = edge_value[edge];
            x = (c + y * dx) / dy;
        }
    };
    if (enter_edge >= 0) {
        point_on_edge(enter_edge, x1, y1);
    }
    if (leave_edge >= 0) {
        point_on_edge(leave_edge, x2, y2);
    }
    auto limited = [](double v) {
        return std::clamp(round_half_even(v), -kCoordinateLimit, kCoordinateLimit);
    };
    x1 = limited(x1);
    y1 = limited(y1);
    x2 = limited(x2);
    y2 = limited(y2);
    return true;
}
