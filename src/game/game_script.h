#pragma once

#include "console/console.h"
#include "game/cells.h"
#include "game/pacer.h"

// The whole game, from the first statement to end_program. It never returns:
// the program thread leaves it through ProgramStopped when end_program, the
// error dialog or the host's stop order ends the run.
[[noreturn]] void run_game(Console& console, Pacer& pacer);

// The same on cells the caller owns, so that a test can read them after the
// run has stopped. They must start as a fresh GameCells.
[[noreturn]] void run_game(Console& console, Pacer& pacer, GameCells& cells);
