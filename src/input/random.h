#pragma once

#include "console/console.h"

// The next number of the 24-bit generator, in [0, 1).
float random_single(Console& console, float x, bool given);
// Reseeds from a double, or asks for a seed when none is given.
void randomize(Console& console, double seed, bool given);
