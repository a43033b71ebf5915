#pragma once

#include <span>

#include "console/console.h"
#include "input/input_target.h"

// Reads one typed line into the targets; every keystroke is checked at once.
void input_values(Console& console, std::span<const InputTarget> targets, bool line_end);
