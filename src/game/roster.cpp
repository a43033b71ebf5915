// The boxers' names and the round clock's cells.
#include "game/roster.h"

#include "console/checkpoint.h"

std::string boxer_name(float number, const std::string& created_name) {
    for (int k = 1; k <= kRosterSize; ++k) {
        if (number == k) {
            return std::string(roster_boxer(k).name);
        }
    }
    if (number == kCreatedBoxer) {
        return created_name;
    }
    return {};
}

namespace {

struct ClockRow {
    float minutes, tens;
};

// Each matching row sets minutes, tens, units and ticks, one statement part each.
void set_clock(Console& console, GameCells& cells, ClockRow row, uint32_t line) {
    // Units and ticks start the same in every row, so a row need only name minutes and tens: {1,
    // 5} starts the clock at 1:50.
    cells.clock_minutes = row.minutes;
    checkpoint(console, line);
    cells.clock_tens = row.tens;
    checkpoint(console, line);
    cells.clock_units = 0;
    checkpoint(console, line);
    cells.clock_ticks = 100;
    checkpoint(console, line);
}

}  // namespace

void set_round_clock(Console& console, GameCells& cells, uint32_t first_statement) {
    const float difficulty = cells.difficulty;
    // The tests exclude each other, so at most one row is applied, while the check after each test
    // runs regardless. Difficulties 5 and 6 both land here and get 1:00. With first_statement 115,
    // difficulty 3 sets 1:50 under statement 117.
    if (difficulty > 4) {
        set_clock(console, cells, {1, 0}, first_statement);
    }
    checkpoint(console, first_statement);
    if (difficulty == 4) {
        set_clock(console, cells, {1, 2}, first_statement + 1);
    }
    checkpoint(console, first_statement + 1);
    if (difficulty == 3) {
        set_clock(console, cells, {1, 5}, first_statement + 2);
    }
    checkpoint(console, first_statement + 2);
    if (difficulty == 2) {
        set_clock(console, cells, {2, 2}, first_statement + 3);
    }
    checkpoint(console, first_statement + 3);
    if (difficulty == 1) {
        set_clock(console, cells, {3, 0}, first_statement + 4);
    }
    checkpoint(console, first_statement + 4);
}
