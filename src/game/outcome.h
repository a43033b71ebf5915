#pragma once

#include <string>
#include <vector>

#include "console/page.h"
#include "game/cells.h"

// What a finished game came to, one line an item, as a recording keeps it
// and a replay prints it (UTF-8):
//   winner NAME
//   method knockout | technical knockout | points | points, equal totals
//   round N            (9 after a decision)
//   table TEXT         (rows 1-6 of the final table, as the screen shows them)
// Read once end_program shows its message: the cells and the page are final.
std::vector<std::string> game_outcome(const GameCells& cells, const ScreenPage& page);
