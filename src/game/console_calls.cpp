// The game script's calls into the console: the cursor, colours, text,
// boxes, lines and circles, each with its statement number.
#include "console/key_input.h"
#include "game/game_steps.h"
#include "game/roster.h"
#include "input/random.h"
#include "screen/circles.h"
#include "screen/lines.h"
#include "screen/text.h"

namespace {

// draw_line with the first point and the colour given (mask 9): absolute
// corners, the default style.
constexpr uint32_t kFirstPointAndColour = kLineFirstPoint | kLineColour;
constexpr int32_t kSolidStyle = 0xFFFF;

}  // namespace

// The last argument tells locate which values are given. The zeros fill places it does not name,
// so they are no request for column 0; the other wrappers here work the same way.
void locate_row(Game& game, int32_t row) {
    locate(game.screen(), row, 0, 0, 0, 0, kLocateRow);
}

void locate_at(Game& game, int32_t row, int32_t column) {
    locate(game.screen(), row, column, 0, 0, 0, kLocateRow | kLocateColumn);
}

void set_foreground(Game& game, int32_t colour) {
    set_color(game.screen(), colour, 0, 0, kColorForeground);
}

void clear(Game& game) {
    clear_screen(game.screen(), 0, 0, 0);
}

void box_outline(Game& game, float x1, float y1, float x2, float y2, int32_t colour) {
    draw_line(game.screen(), x1, y1, x2, y2, colour, kBoxOutline, kSolidStyle,
              kFirstPointAndColour);
}

void filled_box(Game& game, float x1, float y1, float x2, float y2, int32_t colour) {
    draw_line(game.screen(), x1, y1, x2, y2, colour, kBoxFilled, kSolidStyle, kFirstPointAndColour);
}

void line_between(Game& game, float x1, float y1, float x2, float y2, int32_t colour) {
    draw_line(game.screen(), x1, y1, x2, y2, colour, kBoxNone, kSolidStyle, kFirstPointAndColour);
}

void circle(Game& game, double x, double y, double radius, int32_t colour) {
    draw_circle(game.screen(), game.circles, x, y, radius, colour, 0, 0, 0, kCircleColour);
}

void point(Game& game, float x, float y, int32_t colour) {
    plot_point(game.screen(), x, y, colour, kPointColour);
}

float random_draw(Game& game) {
    return random_single(game.console, 0, false);
}

// The false says that no length is given, which sets this apart from wait_seconds with 0, where
// the 0 is a real length.
void wait_for_key(Game& game) {
    sleep_seconds(game.console, 0, false);
}

void wait_seconds(Game& game, int32_t seconds) {
    sleep_seconds(game.console, seconds, true);
}

// Goes through all the numbers and does not stop at a match, so that check runs for each
// comparison's statement whether or not it printed. With first_statement 100, boxer 3 is printed
// just before check(102), and the loop still goes on. A player_boxer that matches none prints
// nothing.
void print_player_name(Game& game, uint32_t first_statement, PrintEnd end) {
    for (int number = 1; number <= kCreatedBoxer; ++number) {
        if (game.cells.player_boxer == number) {
            print(game.screen(), {boxer_name(number, game.cells.created_name)}, end);
        }
        game.check(first_statement + number - 1);
    }
}

void print_opponent_name(Game& game, uint32_t first_statement, PrintEnd end) {
    // The bound is kRosterSize, where the player's loop runs to kCreatedBoxer, so the two use
    // different ranges of statement numbers when these constants differ.
    for (int number = 1; number <= kRosterSize; ++number) {
        if (game.cells.opponent_boxer == number) {
            print(game.screen(), {boxer_name(number, game.cells.created_name)}, end);
        }
        game.check(first_statement + number - 1);
    }
}

// The count goes on from what work_counter holds, so a caller that wants a full wait must reset it
// first. From 0 with a limit of 3 it makes four passes and leaves 4 in the cell; even a counter
// already above the limit gets one pass.
void busy_wait(Game& game, float limit, uint32_t statement) {
    GameCells& c = game.cells;
    game.pacer.begin(PaceLoop::kBusyWait);
    do {
        game.pacer.pass(PaceLoop::kBusyWait);
        // The limit has to stay below 16777216: from there on, adding 1 in single precision rounds
        // back to the same number, and the loop would not end.
        c.work_counter = stored(double(c.work_counter) + 1);
        game.check(statement);
    } while (!(c.work_counter > limit));
}

// The same wait for a loop that spans three statements. Each pass checks top before the addition,
// then add and test after it, so the cell already holds the new count at the last two.
void busy_wait(Game& game, float limit, uint32_t top, uint32_t add, uint32_t test) {
    GameCells& c = game.cells;
    game.pacer.begin(PaceLoop::kBusyWait);
    do {
        game.pacer.pass(PaceLoop::kBusyWait);
        game.check(top);
        c.work_counter = stored(double(c.work_counter) + 1);
        game.check(add);
        game.check(test);
    } while (!(c.work_counter > limit));
}
