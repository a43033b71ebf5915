#pragma once

#include "console/console.h"

// "Press any key to continue" on the last text row, then a fresh key ends
// the program.
[[noreturn]] void end_program(Console& console);
