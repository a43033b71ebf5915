#pragma once

#include <cstdint>
#include <string_view>

#include "console/checkpoint.h"
#include "console/console.h"
#include "game/cells.h"
#include "game/pacer.h"
#include "screen/circles.h"
#include "screen/print_list.h"

// What every step of the script works on: the console, the pacer of its
// loops, the cells, and the outlines of the circles it draws, kept from pass
// to pass. Steps that end the fight never return: the run goes one way to the
// final statistics and end_program.
struct Game {
    Console& console;
    Pacer& pacer;
    GameCells& cells;
    CircleCache circles{};

    Screen& screen() { return console.screen; }
    // The StatementCheckpoint after (each part of) statement `line`.
    void check(uint32_t line) { checkpoint(console, line); }
};

// The texts read_key yields for the keys the game knows.
inline constexpr std::string_view kDownArrow{"\0P", 2};
inline constexpr std::string_view kUpArrow{"\0H", 2};
inline constexpr std::string_view kLeftArrow{"\0K", 2};
inline constexpr std::string_view kRightArrow{"\0M", 2};
inline constexpr std::string_view kEnterKey{"\r", 1};

// Action codes, the same for both boxers.
inline constexpr float kGuard = 0;
inline constexpr float kRightPunch = 1;
inline constexpr float kLeftPunch = 2;
inline constexpr float kLongPunch = 3;
inline constexpr float kBlock = 4;

inline bool is_punch(float action) {
    return action >= kRightPunch && action <= kLongPunch;
}

// The console calls in the forms the script uses them.
void locate_row(Game& game, int32_t row);
void locate_at(Game& game, int32_t row, int32_t column);
void set_foreground(Game& game, int32_t colour);
void clear(Game& game);
void box_outline(Game& game, float x1, float y1, float x2, float y2, int32_t colour);
void filled_box(Game& game, float x1, float y1, float x2, float y2, int32_t colour);
void line_between(Game& game, float x1, float y1, float x2, float y2, int32_t colour);
void circle(Game& game, double x, double y, double radius, int32_t colour);
void point(Game& game, float x, float y, int32_t colour);
float random_draw(Game& game);  // random_single without an argument
void wait_for_key(Game& game);  // sleep_seconds with no argument
void wait_seconds(Game& game, int32_t seconds);

// The name of the player's or the opponent's boxer, printed by one statement
// per boxer number: statements first_statement .. first_statement + 5 for
// the player (numbers 1-6), .. + 4 for the opponent (numbers 1-5).
void print_player_name(Game& game, uint32_t first_statement, PrintEnd end = PrintEnd::kLineEnd);
void print_opponent_name(Game& game, uint32_t first_statement, PrintEnd end = PrintEnd::kLineEnd);

// Busy waits on work_counter: add 1 and repeat while it is not above `limit`,
// written as one statement, or as a loop top, the addition and the test.
void busy_wait(Game& game, float limit, uint32_t statement);
void busy_wait(Game& game, float limit, uint32_t top, uint32_t add, uint32_t test);

// Statements 1-101: start, opening screens, opponent, main event.
void start_console(Game& game);
void choose_difficulty(Game& game);
void choose_boxer(Game& game);
void create_boxer(Game& game);
void choose_opponent(Game& game);
void introduce_main_event(Game& game);

// Statements 102-267: the fight.
[[noreturn]] void run_fight(Game& game);
void fight_pass(Game& game);
void draw_clock_panel(Game& game);
void draw_fight_panel(Game& game);
void draw_ring(Game& game);
void advance_round_clock(Game& game);
void run_round_break(Game& game);
void opponent_down(Game& game);
void player_down(Game& game);

// Statements 268-340: the end of the game.
[[noreturn]] void decide_on_points(Game& game);
[[noreturn]] void show_player_victory(Game& game);
[[noreturn]] void show_opponent_victory(Game& game);
[[noreturn]] void show_final_statistics(Game& game);
