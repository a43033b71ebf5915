// The timer: seconds since midnight, as the script reads them.
#include "input/timer.h"

#include <cmath>

namespace {

double read_timer(Console& console, double accuracy, bool given) {
    double seconds = console.clock_base.ms_since_midnight(console.clock.ticks()) / 1000.0;
    double steps_per_second = 18.2;
    if (given) {
        if (!(accuracy > 0.0)) {
            console.errors.raise(kIllegalFunctionCall);
            return 0.0;
        }
        steps_per_second = 1.0 / accuracy;
        // A step too fine to form (a denormal accuracy) leaves the time as read;
        // an infinite step rounds every time to 0.
        if (std::isinf(steps_per_second)) {
            return seconds;
        }
        if (steps_per_second == 0.0) {
            return 0.0;
        }
    }
    // nearbyint rounds halves to even in the default rounding mode; beyond
    // 2^53 every double is whole already, so it matches a 64-bit rounding
    // wherever that one is defined.
    double rounded = std::nearbyint(seconds * steps_per_second) / steps_per_second;
    if (!given) {
        return static_cast<float>(rounded);
    }
    return rounded;
}

}  // namespace

double timer_seconds(Console& console, double accuracy, bool given) {
    if (console.errors.pending()) {
        return 0.0;
    }
    const double seconds = read_timer(console, accuracy, given);
    if (console.observer == nullptr || console.errors.pending()) {
        return seconds;
    }
    return console.observer->timer_read(seconds);
}
