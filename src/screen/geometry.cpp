#include "screen/geometry.h"

namespace {

bool beyond_limit(double v) {
    return !(std::fabs(v) <= kCoordinateLimit);
}

// Far enough to lie beyond every page, small enough that differences and
// products with a fraction stay finite.
double finite_far(double v) {
    return std::clamp(v, -1e300, 1e300);
}

}  // namespace

bool limit_segment(double& x1, double& y1, double& x2, double& y2) {
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) {
        return false;
    }
    if (!beyond_limit(x1) && !beyond_limit(y1) && !beyond_limit(x2) && !beyond_limit(y2)) {
        return true;
    }
    x1 = finite_far(x1);
    y1 = finite_far(y1);
    x2 = finite_far(x2);
    y2 = finite_far(y2);
    // Liang-Barsky: the part of the segment, as parameters t0..t1 from the
    // first end, that lies within the square.
    double dx = x2 - x1;
    double dy = y2 - y1;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 + kCoordinateLimit, kCoordinateLimit - x1, y1 + kCoordinateLimit,
                         kCoordinateLimit - y1};
    for (int edge = 0; edge < 4; ++edge) {
        if (p[edge] == 0.0) {
            if (q[edge] < 0.0) {
                return false;
            }
            continue;
        }
        double t = q[edge] / p[edge];
        if (p[edge] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) {
        return false;
    }
    auto limited = [](double v) {
        return std::clamp(round_half_even(v), -kCoordinateLimit, kCoordinateLimit);
    };
    double nx1 = limited(x1 + t0 * dx);
    double ny1 = limited(y1 + t0 * dy);
    double nx2 = limited(x1 + t1 * dx);
    double ny2 = limited(y1 + t1 * dy);
    // An end already inside keeps its exact value.
    if (t0 > 0.0) {
        x1 = nx1;
        y1 = ny1;
    }
    if (t1 < 1.0) {
        x2 = nx2;
        y2 = ny2;
    }
    x1 = limited(x1);
    y1 = limited(y1);
    x2 = limited(x2);
    y2 = limited(y2);
    return true;
}
