#pragma once

#include "console/console.h"

// Seconds since local midnight, in steps of 1/18.2 s (or of `accuracy`).
double timer_seconds(Console& console, double accuracy, bool given);
