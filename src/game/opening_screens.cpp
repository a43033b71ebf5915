// The opening screens: the console's start, the difficulty, the boxer chosen
// or created.
#include <array>

#include "console/key_input.h"
#include "game/game_steps.h"
#include "game/roster.h"
#include "input/line_input.h"
#include "input/random.h"
#include "input/timer.h"
#include "screen/text.h"

// Takes the game from a blank console to a chosen boxer, leaving its results in the cells for the
// later steps. The random generator is seeded from the timer first, because choose_opponent draws
// from it later. Then the difficulty is typed in, and a menu loop runs until player_boxer is above
// 0. Its last entry goes through create_boxer, which sets player_boxer itself and so ends the menu
// loop too. Both loops work alike: wait for the pacer, redraw everything, read one key, act on it.
void start_console(Game& game) {
    randomize(game.console, timer_seconds(game.console, 0, false), true);
    game.check(1);
    game.screen().set_screen_mode(12, 0, 0, 0, 1);
    game.check(2);
    clear(game);
    game.check(3);
}

// The number is stored as typed, with no range check here. The punches in fight.cpp compare it for
// equality with 1 to 6, so a value such as 2.5 matches no level.
void choose_difficulty(Game& game) {
    for (int level = 1; level <= 6; ++level) {
        print(game.screen(), {std::string(kDifficultyLines[level - 1])});
        game.check(3 + level);
    }
    // No prompt: the typed number starts at column 1 of row 7.
    print_text(game.screen(), "", false);
    const std::array targets{InputTarget::single(&game.cells.difficulty)};
    input_values(game.console, targets, true);
    stop_if_ordered(game.console);
    game.check(10);
}

// Relies on player_boxer being 0 on entry, as in fresh cells: the loop tests it only at the end of
// a pass, so a value left over would end the menu after one.
void choose_boxer(Game& game) {
    GameCells& c = game.cells;
    clear(game);
    game.check(11);
    c.menu_choice = 1;
    game.check(12);
    game.pacer.begin(PaceLoop::kMenuPass);
    do {
        game.console.just_slept = game.pacer.pass(PaceLoop::kMenuPass);
        game.check(13);
        // White on the first pass; every later pass inherits the red of the
        // highlight.
        locate_row(game, 1);
        game.check(14);
        print(game.screen(), {"CHOOSE A PLAYER-"});
        game.check(14);
        set_foreground(game, 15);
        game.check(15);
        // Two loops keep the colours apart: this one prints the entries that are not chosen, the
        // next prints the chosen one in red. With menu_choice 3, rows 3, 4, 6, 7 and 8 are printed
        // here and row 5 there. As each pass reprints all six, an entry that loses the highlight
        // gets its white back.
        for (int entry = 1; entry <= 6; ++entry) {
            if (c.menu_choice != entry) {
                locate_row(game, entry + 2);
                game.check(15 + entry);
                print(game.screen(), {std::string(menu_entry(entry))});
                game.check(15 + entry);
            }
            game.check(15 + entry);
        }
        set_foreground(game, 4);
        game.check(22);
        for (int entry = 1; entry <= 6; ++entry) {
            if (c.menu_choice == entry) {
                locate_row(game, entry + 2);
                game.check(22 + entry);
                print(game.screen(), {std::string(menu_entry(entry))});
                game.check(22 + entry);
            }
            game.check(22 + entry);
        }
        c.key_text = read_key(game.console);
        game.check(29);
        // The choice may leave 1 to 6 for a moment: down from 6 gives 7, which the tests at the
        // end of the pass turn into 1 before the next redraw.
        if (c.key_text == kDownArrow) {
            c.menu_choice = stored(double(c.menu_choice) + 1);
        }
        game.check(30);
        if (c.key_text == kUpArrow) {
            c.menu_choice = stored(double(c.menu_choice) - 1);
        }
        game.check(31);
        if (c.menu_choice < 6 && c.key_text == kEnterKey) {
            c.player_boxer = c.menu_choice;
        }
        game.check(32);
        // On return key_text holds the "0" that ended the creation screen and player_boxer is set,
        // so this pass is the menu's last.
        if (c.menu_choice == 6 && c.key_text == kEnterKey) {
            create_boxer(game);
        }
        game.check(33);
        if (c.menu_choice < 1) {
            c.menu_choice = 6;
        }
        game.check(34);
        if (c.menu_choice > 6) {
            c.menu_choice = 1;
        }
        game.check(35);
        game.check(36);
    } while (!(c.player_boxer > 0));
}

namespace {

// One row of the creation screen's key table: the key, whether it may act,
// and its effect on the three values and the points.
void creation_key(Game& game, uint32_t line, std::string_view key, bool allowed, float& value,
                  double value_change, double points_change) {
    GameCells& c = game.cells;
    if (c.key_text == key && allowed) {
        // Value and points move in opposite directions. Key "3" with 200 points left adds 5 to the
        // super value and leaves 199; key "6" undoes exactly that.
        value = stored(double(value) + value_change);
        game.check(line);
        c.points_left = stored(double(c.points_left) + points_change);
        game.check(line);
    }
    game.check(line);
}

}  // namespace

// The values built here last into the fight, since load_player finds no roster row for a created
// boxer. Leaving with "0" does not require all points to be spent.
void create_boxer(Game& game) {
    GameCells& c = game.cells;
    game.check(53);
    clear(game);
    game.check(54);
    c.points_left = 200;
    game.check(55);
    // Set before any value is chosen; the menu loop in choose_boxer sees it only after this
    // function returns.
    c.player_boxer = kCreatedBoxer;
    game.check(55);
    // The prompt stays red from the menu; the name is echoed in red too.
    print(game.screen(), {"NAME-"}, PrintEnd::kStayOnLine);
    print_text(game.screen(), "? ", false);
    const std::array targets{InputTarget::text(&c.created_name)};
    input_values(game.console, targets, true);
    stop_if_ordered(game.console);
    game.check(56);
    clear(game);
    game.check(57);
    // Restarts the timing, so that the time spent typing the name does not count towards the first
    // pass.
    game.pacer.begin(PaceLoop::kMenuPass);
    // Set only once the name is in, and put back to kMenu after the loop.
    game.console.input_context.store(InputContext::kCreation, std::memory_order_relaxed);
    do {
        game.console.just_slept = game.pacer.pass(PaceLoop::kMenuPass);
        game.check(58);
        set_foreground(game, 15);
        game.check(59);
        // Overprinted every pass: the blank after each number covers a digit
        // that a shorter value no longer uses.
        const std::array<std::pair<int32_t, std::string_view>, 3> menu_rows{{
            {7, "1)ADD HEALTH 2)ADD ATT-POW 3)ADD SUPER"},
            {8, "4)SUB HEALTH 5)SUB ATT-POW 6)SUB SUPER"},
            {9, "0)DONE"},
        }};
        locate_at(game, 1, 1);
        game.check(60);
        print(game.screen(), {"POINTS LEFT-", c.points_left});
        game.check(60);
        locate_at(game, 3, 1);
        game.check(61);
        print(game.screen(), {"HEALTH -", c.player_max_health});
        game.check(61);
        locate_at(game, 4, 1);
        game.check(62);
        print(game.screen(), {"ATT POW-", c.player_attack});
        game.check(62);
        locate_at(game, 5, 1);
        game.check(63);
        print(game.screen(), {"SUPER  -", c.player_super});
        game.check(63);
        // The three rows take statements 64, 65 and 66, one each.
        uint32_t line = 64;
        for (const auto& [row, text] : menu_rows) {
            locate_at(game, row, 1);
            game.check(line);
            print(game.screen(), {std::string(text)});
            game.check(line);
            ++line;
        }
        c.key_text = read_key(game.console);
        game.check(67);
        // All six calls run on every pass, so checks 68 to 73 are reached whatever the key, and at
        // most one call matches it. Adding needs a point left, subtracting needs a value above 0.
        // Health plus attack plus a fifth of super plus points left therefore stays the same
        // throughout.
        creation_key(game, 68, "1", c.points_left > 0, c.player_max_health, 1, -1);
        creation_key(game, 69, "2", c.points_left > 0, c.player_attack, 1, -1);
        creation_key(game, 70, "3", c.points_left > 0, c.player_super, 5, -1);
        creation_key(game, 71, "4", c.player_max_health > 0, c.player_max_health, -1, 1);
        creation_key(game, 72, "5", c.player_attack > 0, c.player_attack, -1, 1);
        creation_key(game, 73, "6", c.player_super > 0, c.player_super, -5, 1);
        game.check(74);
    } while (c.key_text != "0");
    game.console.input_context.store(InputContext::kMenu, std::memory_order_relaxed);
    game.check(75);
}
